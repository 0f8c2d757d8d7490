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
// A job run by root follows no link of another user's to either folder: that user could point it
// at any folder of the system.
inline constexpr char kSourceLinkMessage[] =
    "Source folder is reached through another user's link..."
    "\r\n\r\n"
    "Please reconfigure application";
inline constexpr char kTargetLinkMessage[] =
    "Target folder is reached through another user's link..."
    "\r\n\r\n"
    "Please reconfigure application";
// Run by root, the program reads no settings another user could have chosen.
inline constexpr char kSettingsNotTrustedMessage[] =
    "Settings file can be changed by another user..."
    "\r\n\r\n"
    "Run as root, Plivex reads only settings that no other user can change";
// Said once per job run by root onto a disk without owners (one line headless, one in the record).
inline constexpr char kOwnersLostWarning[] =
    "warning: the target's disk keeps no owners or permissions: every copy on it can be read by "
    "whoever can reach the disk";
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
