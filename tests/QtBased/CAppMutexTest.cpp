#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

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

// Another process trying name for 50 ms: whether it got the lock.
bool otherProcessGets(const QString& name) {
    const pid_t child = ::fork();
    if (child == 0) {
        CAppMutex other;
        _exit(other.TryLock(name, 50) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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

    EXPECT_FALSE(otherProcessGets(name));
    mutex.Close();
    EXPECT_TRUE(otherProcessGets(name));
    {
        CAppMutex scoped;
        ASSERT_TRUE(scoped.TryLock(name, 10));
        EXPECT_FALSE(otherProcessGets(name));
    }
    EXPECT_TRUE(otherProcessGets(name));
}

// The lock is the owning thread's and recursive: the same thread takes it
// again at once through a second object, with no time to wait; the name
// stays locked for other processes, and for the process's other threads,
// until the last object lets go.
TEST_F(CAppMutexTest, OwningThreadTakesTheLockAgainThroughAnotherObject) {
    const QString name = QStringLiteral("{recursive-guid}");
    CAppMutex first;
    ASSERT_TRUE(first.TryLock(name, 10));
    CAppMutex second;
    EXPECT_TRUE(second.TryLock(name, 0));
    EXPECT_TRUE(second.TryLock(name, 0));  // once more through the same object

    const auto otherThreadGets = [&name] {
        bool got = true;
        std::thread other([&] {
            CAppMutex mutex;
            got = mutex.TryLock(name, 50);
        });
        other.join();
        return got;
    };
    EXPECT_FALSE(otherProcessGets(name));
    EXPECT_FALSE(otherThreadGets());
    first.Close();
    EXPECT_FALSE(otherProcessGets(name)) << "the second object still holds it";
    EXPECT_FALSE(otherThreadGets());
    second.Close();
    EXPECT_TRUE(otherProcessGets(name));
    EXPECT_TRUE(otherThreadGets());

    // A thread that holds it keeps this thread out, and takes it again itself.
    std::atomic<int> step{0};
    bool again = false;
    std::thread holder([&] {
        CAppMutex mine;
        CAppMutex more;
        if (mine.TryLock(name, 1000)) {
            again = more.TryLock(name, 0);
            step = 1;
            while (step.load() != 2) {
                std::this_thread::yield();
            }
        }
    });
    QElapsedTimer waited;
    waited.start();
    while (step.load() != 1 && waited.elapsed() < 10000) {
        std::this_thread::yield();
    }
    ASSERT_EQ(step.load(), 1) << "the other thread did not take the lock";
    EXPECT_TRUE(again);
    CAppMutex here;
    EXPECT_FALSE(here.TryLock(name, 50));
    step = 2;
    holder.join();
    EXPECT_TRUE(here.TryLock(name, 0));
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
