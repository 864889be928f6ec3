// Texts of the payroll library's entry.
#pragma once

#include <cstdint>
#include <string>

// The administration year of the database logged in to (2001 until a login
// reads it).
extern int32_t AdminYear;

// Text in the user's language. The library installs no translator of its own;
// until the host's translation reaches it the text stays as written.
std::string VantrelText(const std::string& Text);
// Text with every line break as CR LF.
std::string CrLfText(const std::string& Text);
// The database server the configuration names (empty: this machine).
std::string VantrelServerName();
