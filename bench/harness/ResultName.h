// Names of result files: the date and a short machine tag, and never one already taken.
#pragma once

#include <string>

namespace ResultName {

// A host name cut to its first label, lower case letters and digits only, at most 16;
// "host" when nothing is left.
std::string machineTag(const std::string &hostName);
// `base`, or base-2, base-3, ...: the first for which neither dir/<name>.md nor .png exists.
std::string firstFree(const std::string &dir, const std::string &base);

} // namespace ResultName
