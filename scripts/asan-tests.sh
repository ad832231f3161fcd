#!/usr/bin/env bash
# Builds the main window's and the task list's test suites with
# AddressSanitizer (-DTARVO_ASAN=ON) into build-asan/ and runs them: a read
# or write of freed memory (a task that has left the list, say) ends its
# suite with the sanitizer's report. Leaks are not looked for (Qt and
# fontconfig keep memory to the end of the process). Arguments go to ctest
# (e.g. -j2, or -E mainwindow_preview_tests to leave a suite out). JOBS:
# parallel compile jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
suites=(TaskListFrame_tests mainwindow_import_tests mainwindow_dispatch_tests
        mainwindow_streams_tests mainwindow_threads_tests mainwindow_options_tests
        mainwindow_profiles_tests mainwindow_preview_tests)
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The build runs tools of ours too (the skin's pictures are drawn by one).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_ASAN=ON "${launcher[@]}" \
    >/dev/null
cmake --build build-asan --parallel "${JOBS:-$(nproc)}" --target "${suites[@]}"
cd build-asan
export QT_QPA_PLATFORM=offscreen
# The sanitizer's dlopen stands between the program and the loader, which
# then no longer searches the program's run path: the libraries the windows
# load at run time (the Blu-ray loader) are found through the library path.
export LD_LIBRARY_PATH="$PWD/bin${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
regex="^($(IFS='|'; echo "${suites[*]}"))\$"
ctest --output-on-failure -R "$regex" "$@"
