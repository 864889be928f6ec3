// The component that names the database and session the library's forms work
// on: the values of a connection while one is set, else two stored names.
#pragma once

#include "un_wobAbout.h"

#include "Component.h"

#include <string>

class TUniKvConnection;

class TkelPreferences : public rtl::TComponent {
    RTL_DECLARE_CLASS(TkelPreferences)
public:
    explicit TkelPreferences(rtl::TComponent* AOwner = nullptr);
    void BeforeDestruction() override;

    const TwobAbout& About() const { return FAbout; }
    // The connection (not owned; a freed connection leaves the component).
    TUniKvConnection* Database() const { return FDatabase; }
    void SetDatabase(TUniKvConnection* Value);
    // The connection's names while it is set, else the stored ones. Setting one
    // while a connection is set shows an information message and keeps the old value.
    std::string DatabaseName() const;
    void SetDatabaseName(const std::string& Value);
    std::string SessionName() const;
    void SetSessionName(const std::string& Value);

    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
    TwobAbout FAbout{"1.0"};
    TUniKvConnection* FDatabase = nullptr;
    std::string FDatabaseName;
    std::string FSessionName;
};
