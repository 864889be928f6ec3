// The exports of libvantrel.so (see vantrel.h).
#include "vantrel.h"

#include "VantrelExportPdf.h"
#include "UpdateSteps.h"
#include "VantrelLibrary.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Loading the library runs the parts' initialisations in a fixed order;
// unloading runs their finalisations in the reverse order. At the end of the
// process the thread's thread-local objects (the runtime's interface caches
// among them) are destroyed before exit handlers run; the finalisations need
// them, so they are left out then: the process is ending and what the library
// holds stays reachable until it does.
bool ThreadStateGone = false;

struct TThreadStateWatch {
    ~TThreadStateWatch() { ThreadStateGone = true; }
};

void UnloadLibrary()
{
    if (!ThreadStateGone)
        VantrelFinalize();
}

__attribute__((constructor)) void LoadLibrary()
{
    thread_local TThreadStateWatch watch;
    (void)watch;
    VantrelInitialize();
    std::atexit(UnloadLibrary);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void LoadAdmindllD2(unsigned int DatabaseHandle)
{
    VantrelLoadAdminDll(DatabaseHandle);
}

__attribute__((visibility("default"))) void ExecUpdateSQLScript(const char* Name)
{
    VantrelExecUpdateSqlScript(Name ? Name : "");
}

__attribute__((visibility("default"))) void ExecSQLScript(const char* Path)
{
    VantrelExecSqlScript(Path ? Path : "");
}

// The dated steps (UpdateSteps.h); an error passes to the update runner as
// TVantrelError with the step's name in front, and the runner rolls the step
// back.
#define VANTREL_DEFINE_STEP(Name)                                     \
    __attribute__((visibility("default"))) bool Name(void)            \
    {                                                                 \
        try {                                                         \
            return UpdateSteps::Name();                               \
        } catch (const std::exception& E) {                           \
            throw TVantrelError(std::string(#Name ": ") + E.what());  \
        }                                                             \
    }
VANTREL_UPDATE_STEPS(VANTREL_DEFINE_STEP)
#undef VANTREL_DEFINE_STEP

__attribute__((visibility("default"))) void uitloggen(void)
{
    VantrelLogout();
}

__attribute__((visibility("default"))) void inloggen(const char* /*User*/, const char* /*Password*/,
                                                     const char* Database, char** Message)
{
    VantrelLogin(Database ? Database : "", Message);
}

__attribute__((visibility("default"))) VantrelStream* Exportpdf(const char* Description, const char* Parameters)
{
    std::optional<std::string> pdf;
    try {
        pdf = VantrelExportPdf(Description ? Description : "", Parameters ? Parameters : "");
    } catch (const TVantrelError&) {
        throw;
    } catch (const std::exception& E) {
        throw TVantrelError(E.what());
    }
    if (!pdf)
        return nullptr;
    auto* stream = static_cast<VantrelStream*>(std::malloc(sizeof(VantrelStream) + pdf->size()));
    if (!stream)
        throw TVantrelError("Out of memory");
    stream->Size = pdf->size();
    std::memcpy(stream->Data, pdf->data(), pdf->size());
    return stream;
}

}  // extern "C"
