// Error codes carried by CBaseException and by the thread's error object.
#pragma once

constexpr int ERR_BAD_INDEX = 10021000;         // "Bad index"
constexpr int ERR_DUPLICATED = 10021002;        // "Resource duplicated"
constexpr int ERR_BAD_POINTER = 10021003;       // "Bad pointer"
constexpr int ERR_NOT_FOUND = 10021005;         // "The request resource does not exist"
constexpr int ERR_NO_MEMORY = 10021007;         // "No enough memory"
constexpr int ERR_UNEXPECTED = 10021008;        // "Unexpected error", "Unknown exception"
constexpr int ERR_NO_INTERFACE = 10021009;      // message: the interface name asked for
constexpr int ERR_BAD_PARAM = 10021010;         // "Bad param"
constexpr int ERR_EMPTY_OBJECT = 10021011;      // a required handle or source is missing
constexpr int ERR_BUFFER_TOO_SMALL = 10021012;  // "Dest buffer is not enough"
constexpr int ERR_SYSTEM_CALL = 10021013;       // a file operation of the system failed
constexpr int ERR_STD_EXCEPTION = 10021015;     // message: what() of the exception
constexpr int ERR_END_OF_DATA = 10021016;       // "End of file"
constexpr int ERR_BAD_FORMAT = 10021017;        // "AppConfig is bad format"
constexpr int ERR_BAD_STATE = 10021019;         // not allowed in the object's state
constexpr int ERR_NO_MORE_ITEMS = 10021020;     // a file search has no further entry

// Profile library.
constexpr int ERR_PROFILE_XML_UNREADABLE = 11006101;
constexpr int ERR_PROFILE_LIB_MISSING = 11006102;
