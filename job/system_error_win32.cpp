/*
 * Gets the system's message for a Windows error code from FormatMessageW, converts it to UTF-8,
 * and trims the trailing line break, spaces and full stop.
 */
#include "job/system_error.h"

#include <windows.h>

#include "engine/wide_path_win32.h"

std::string SystemErrorText(int64_t code) {
  const DWORD error = static_cast<DWORD>(code);
  wchar_t* message = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its pointer
  // through the cast argument, which is why LocalFree releases it.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text = length != 0 && message != nullptr ? Utf8Text(message, length) : "";
  if (message != nullptr) LocalFree(message);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  // When no text is found, the code itself is shown, such as "error 5".
  return text.empty() ? "error " + std::to_string(error) : text;
}
