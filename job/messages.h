#pragma once
// Every text the system shows the user, in one place: the program shows them from here and the
// tests compare with them from here. Message boxes break lines with "\r\n".

inline constexpr char kSourceMissingMessage[] =
    "Source folder does not exist..."
    "\r\n\r\n"
    "Please configure application first";
inline constexpr char kTargetMissingMessage[] =
    "Target folder does not exist..."
    "\r\n\r\n"
    "Please configure application first";
inline constexpr char kFoldersOverlapMessage[] =
    "Source and target folders share a common path..."
    "\r\n\r\n"
    "Please reconfigure application";
inline constexpr char kNotWritableMediaMessage[] =
    "Invalid choice..."
    "\r\n\r\n"
    "Target folder must reside on writable media";
inline constexpr char kCancelJobQuestion[] =
    "Backup currently in progress..."
    "Do you want to cancel the job?";
inline constexpr char kAlreadyRunningMessage[] = "Plivex is already running...";
inline constexpr char kFolderMissingMessage[] =
    "Can not browse folder because it does not exist...";
// Where the desktop's file manager is started through a separate opener (Linux), that opener can
// be missing or fail; the user is told in the same way.
inline constexpr char kFileManagerFailedMessage[] =
    "Can not browse folder because no file manager could be started...";
