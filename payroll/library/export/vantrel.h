/*
 * libvantrel.so: the payroll library as its host program sees it.
 *
 * Every export has C linkage. Texts cross as zero-terminated UTF-8.
 *
 * Ownership:
 * - Texts the host passes in stay the host's; the library copies what it keeps.
 * - inloggen writes its outcome into *Message as a text allocated with malloc.
 *   *Message must be NULL or a text the host allocated with malloc: the library
 *   frees the old text when it assigns the new one. The host frees the last
 *   text with free().
 * - Exportpdf answers a VantrelStream allocated with malloc (one block: size and
 *   bytes), or NULL; the host frees it with free().
 *
 * Credentials: inloggen does not use the caller's User and Password. The account
 * comes from the logon file "kvlogon.ini" in the data folder when the
 * configuration asks for one, else from the library's settings (the
 * administrator account by default). No password is shown or logged.
 *
 * Errors: an export that fails raises TVantrelError (derived from
 * std::runtime_error) unless it reports through a text of its own (inloggen's
 * Message). A host written in C++ catches it; the library exports its type
 * information. An update step raises it with the text of the error that
 * stopped it.
 *
 * Requests to the host: the library never ends its host process nor starts
 * another program itself. When it must (an administration of another year, a
 * database the program cannot use), it calls the host's function
 * vantrel_host_request, which the host program exports from its own symbol
 * table (link with -rdynamic). A host without it is not asked; the library then
 * goes on and the login reports the failure.
 *
 * One login per process; the host calls the exports from one thread.
 */
#ifndef VANTREL_H
#define VANTREL_H

#include <stddef.h>

#ifdef __cplusplus
#include <stdexcept>
#include <string>

class TVantrelError : public std::runtime_error {
public:
    explicit TVantrelError(const std::string& Message);
    ~TVantrelError() override;
};

extern "C" {
#endif

/* The PDF document that Exportpdf answers: Size bytes in Data. */
typedef struct VantrelStream {
    size_t Size;
    unsigned char Data[];
} VantrelStream;

/* What the library asks of its host through vantrel_host_request. */
enum VantrelHostRequestKind {
    /* Start Program with Parameters (a text of quoted arguments), then end. */
    VANTREL_START_PROGRAM = 1,
    /* End the host program (exit code 0); Program and Parameters are NULL. */
    VANTREL_TERMINATE = 2
};
/* Exported by the host, looked up by the library when it needs it. Answers 0
   when the request was accepted. */
typedef int (*VantrelHostRequest)(int Kind, const char* Program, const char* Parameters);
#define VANTREL_HOST_REQUEST_SYMBOL "vantrel_host_request"

/* Adopts the host's open Firebird attachment (an isc_db_handle of the same
   libfbclient) as the database ExecSQLScript runs on. */
void LoadAdmindllD2(unsigned int DatabaseHandle);
/* Runs the script "upd" + Name + ".sql" of the folder "scripts" in the data folder. */
void ExecUpdateSQLScript(const char* Name);
/* Runs the SQL script file Path on the adopted database. */
void ExecSQLScript(const char* Path);

/* The dated update steps; the library's update runner calls them by name
   inside their own transaction. Each answers true or raises. */
#define VANTREL_UPDATE_STEPS(X)                                                                   \
    X(Update20130101) X(Update20130102) X(Update20130103) X(Update20130104) X(Update20130105)     \
    X(Update20130106) X(Update20130108) X(Update20130109) X(Update20130110) X(Update20130111)     \
    X(Update20130201) X(Update20130202) X(Update20130203) X(Update20130204) X(Update20130205)     \
    X(Update20130206) X(Update20130207) X(Update20130208) X(Update20130209) X(Update20130210)     \
    X(Update20130211) X(Update20130213) X(Update20130401) X(Update20130402) X(Update20130403)     \
    X(Update20130404) X(Update20130501) X(Update20130502) X(Update20130503) X(Update20130504)     \
    X(Update20130505) X(Update20130506) X(Update20130507) X(Update20130508) X(Update20130509)     \
    X(Update20130601) X(Update20130602) X(Update20130604) X(Update20130605) X(Update20130606)     \
    X(Update20130608) X(Update20130801) X(Update20130802) X(Update20130803) X(Update20130804)     \
    X(Update20130805) X(Update20130806) X(Update20130807) X(Update20130808) X(Update20130809)     \
    X(Update20130810) X(Update20130901) X(Update20130902) X(Update20130903) X(Update20130904)     \
    X(Update20131001) X(Update20131101) X(Update20131102) X(Update20131104) X(Update20131105)     \
    X(Update20131401) X(Update20131402) X(Update20131403)

#ifdef __cplusplus
#define VANTREL_DECLARE_STEP(Name) bool Name(void);
#else
#define VANTREL_DECLARE_STEP(Name) _Bool Name(void);
#endif
VANTREL_UPDATE_STEPS(VANTREL_DECLARE_STEP)
#undef VANTREL_DECLARE_STEP

/* Closes the login; nothing when nobody is logged in. */
void uitloggen(void);
/* Logs in to Database (a file name in the data folder or the server's data
   path); the outcome text goes to *Message (see Ownership). User and Password
   are not used (see Credentials). */
void inloggen(const char* User, const char* Password, const char* Database, char** Message);
/* The catalogue report Description as a PDF document, or NULL. */
VantrelStream* Exportpdf(const char* Description, const char* Parameters);

#ifdef __cplusplus
}
#endif

#endif
