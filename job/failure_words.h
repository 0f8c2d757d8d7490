#pragma once
// The words for why a job could not do something: the reason a failure line, the record, the
// window's message and a preview give after the path.
#include <string>

#include "engine/failures.h"

// "Permission denied", "not deleted, the source could not be read (Input/output error)", ...
std::string FailureReason(const Failure& failure);

// The words for a file-system operation's answer alone.
std::string ErrorReason(const FsError& error);
