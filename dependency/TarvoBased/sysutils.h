// The base library's system services in one include: locks and events, text
// conversions, paths, environment and modules, files, folders, strings,
// command-line splitting, threads, child processes and the block queue. Each
// header states its own threading and failure rules.
#pragma once

#include "BaseException.h"
#include "TmpFile.h"
#include "sysutils_blockqueue.h"
#include "sysutils_dir.h"
#include "sysutils_env.h"
#include "sysutils_file.h"
#include "sysutils_path.h"
#include "sysutils_split.h"
#include "sysutils_string.h"
#include "sysutils_sync.h"
#include "sysutils_text.h"
#include "sysutils_thread.h"
