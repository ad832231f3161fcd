#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>

#include "TestSupport.h"
#include "cappmutex.h"

namespace {

// Runs the tests with the lock files in a folder of their own.
class CAppMutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadRuntimeDir_ = old != nullptr;
        oldRuntimeDir_ = old ? old : "";
        ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadRuntimeDir_) {
            ::setenv("XDG_RUNTIME_DIR", oldRuntimeDir_.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }

    TestSupport::TempDir dir_;
    bool hadRuntimeDir_ = false;
    std::string oldRuntimeDir_;
};

// A second process that takes the lock and keeps it until killed.
class LockHolder {
public:
    explicit LockHolder(const QString& name) {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            CAppMutex mutex;
            const char answer = mutex.TryLock(name, 1000) ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) {
                _exit(1);
            }
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char answer = 0;
        locked_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { kill(); }

    bool locked() const { return locked_; }
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

}  // namespace

TEST_F(CAppMutexTest, FreeNameLocksAtOnceInTheRuntimeFolder) {
    CAppMutex mutex;
    EXPECT_TRUE(mutex.TryLock(QStringLiteral("{5A1B-guid}"), 10));
    const QString file = CAppMutex::lockFilePath(QStringLiteral("{5A1B-guid}"));
    EXPECT_EQ(QFileInfo(file).absolutePath(), QString::fromStdString(dir_.path()));
    EXPECT_TRUE(QFileInfo(file).isFile());
}

TEST_F(CAppMutexTest, NameHeldByAnotherProcessTimesOutUntilThatProcessEnds) {
    const QString name = QStringLiteral("installer-guard");
    LockHolder holder(name);
    ASSERT_TRUE(holder.locked());

    CAppMutex mutex;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(mutex.TryLock(name, 200));
    EXPECT_GE(elapsed.elapsed(), 200);
    EXPECT_FALSE(mutex.TryLock(name, 0));

    // The lock goes with the process that held it, however it ended.
    holder.kill();
    EXPECT_TRUE(mutex.TryLock(name, 0));
}

TEST_F(CAppMutexTest, WaitingTryLockSucceedsWhenTheHolderEndsWithinTheTimeOut) {
    const QString name = QStringLiteral("released-soon");
    auto holder = std::make_unique<LockHolder>(name);
    ASSERT_TRUE(holder->locked());
    const pid_t killer = ::fork();
    if (killer == 0) {
        ::usleep(100 * 1000);
        holder->kill();
        _exit(0);
    }
    // The killer is not the holder's parent; reap the holder from here.
    CAppMutex mutex;
    EXPECT_TRUE(mutex.TryLock(name, 10000));
    ::waitpid(killer, nullptr, 0);
}

TEST_F(CAppMutexTest, HeldLockKeepsOtherProcessesOutUntilClose) {
    const QString name = QStringLiteral("held-here");
    CAppMutex mutex;
    ASSERT_TRUE(mutex.TryLock(name, 10));
    // Relocking from the owner releases the first hold and succeeds at once.
    ASSERT_TRUE(mutex.TryLock(name, 0));

    auto otherProcessGets = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            CAppMutex other;
            _exit(other.TryLock(name, 50) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    EXPECT_FALSE(otherProcessGets());
    mutex.Close();
    EXPECT_TRUE(otherProcessGets());
    {
        CAppMutex scoped;
        ASSERT_TRUE(scoped.TryLock(name, 10));
        EXPECT_FALSE(otherProcessGets());
    }
    EXPECT_TRUE(otherProcessGets());
}

TEST_F(CAppMutexTest, DistinctNamesAndUntouchedObjectsDoNotInterfere) {
    { CAppMutex neverLocked; }
    CAppMutex first;
    CAppMutex second;
    EXPECT_TRUE(first.TryLock(QStringLiteral("a/b"), 10));
    EXPECT_TRUE(second.TryLock(QStringLiteral("a_b"), 10));
    EXPECT_NE(CAppMutex::lockFilePath(QStringLiteral("a/b")),
              CAppMutex::lockFilePath(QStringLiteral("a_b")));
    EXPECT_TRUE(second.TryLock(QString(), 10));
}
