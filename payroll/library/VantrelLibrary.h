// The payroll library's login state and the work behind its exports.
//
// One login per process: VersionManager is the data module that holds the
// library's connection, none while logged out.
#pragma once

#include "DMVersionManagement.h"

#include <string>

// The login state; nil while logged out.
TDM_VersionManagement* VersionManager();

// Creates VersionManager when there is none and has it adopt the host's
// attachment.
void VantrelLoadAdminDll(unsigned int DatabaseHandle);
// Logs in to Database; the outcome text (malloc'ed) replaces *Message.
void VantrelLogin(const std::string& Database, char** Message);
// The outcome text of a login to Database (see vantrel.h).
std::string VantrelLoginMessage(const std::string& Database);
void VantrelLogout();
// Whether the last login succeeded and has not been closed since.
bool VantrelLoggedIn();
// The database location of Database under the current settings, or empty when
// a local database file exists in neither data folder.
std::string VantrelDatabaseLocation(const std::string& Database);

// Runs the script file Path on the database the host handed over. Raises
// "SQL Script %s does not exist" before touching the database when the file
// is missing.
void VantrelExecSqlScript(const std::string& Path);
// Runs "upd" + Name + ".sql" of the folder "scripts" in the data folder. Name
// must be a plain name (no folder).
void VantrelExecUpdateSqlScript(const std::string& Name);

// Runs one statement on the library's connection (within the update step's
// transaction when one runs).
void RunSQL(const std::string& SQL);
// Replaces the blob column Column of the wage calculation Description with the
// contents of FileName in the folder "scripts" of the data folder. A duplicate
// key is not an error; every other error passes on.
void RefreshWageCalcBlob(const std::string& Column, const std::string& Description, const std::string& FileName);

// The library's start and end: the parts' initialisations in order, and their
// finalisations in the reverse order. Loading and unloading libvantrel.so run them.
void VantrelInitialize();
void VantrelFinalize();
