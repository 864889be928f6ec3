/*
 * Gives the database and session names either by forwarding to a connection or from two stored
 * strings. It tracks the connection through free notifications, so a freed connection is dropped
 * rather than left dangling.
 */
#include "un_kelPreferences.h"

#include "ClassBuilder.h"
#include "MessageSeam.h"
#include "UniKv.h"

RTL_IMPLEMENT_CLASS(TkelPreferences, rtl::TComponent)

TkelPreferences::TkelPreferences(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

void TkelPreferences::BeforeDestruction()
{
    // Detaching here removes the free-notification link before the component goes away.
    SetDatabase(nullptr);
    rtl::TComponent::BeforeDestruction();
}

void TkelPreferences::SetDatabase(TUniKvConnection* Value)
{
    if (Value == FDatabase)
        return;
    // The old connection no longer needs to tell this component when it is freed.
    if (FDatabase)
        RemoveFreeNotification(FDatabase);
    FDatabase = Value;
    if (FDatabase)
        FreeNotification(FDatabase);
}

std::string TkelPreferences::DatabaseName() const
{
    return FDatabase ? FDatabase->DatabaseName() : FDatabaseName;
}

void TkelPreferences::SetDatabaseName(const std::string& Value)
{
    if (FDatabase) {
        rtl::ShowInformation("Can not change the database name when the database property is set.");
        return;
    }
    FDatabaseName = Value;
}

std::string TkelPreferences::SessionName() const
{
    return FDatabase ? FDatabase->SessionName() : FSessionName;
}

void TkelPreferences::SetSessionName(const std::string& Value)
{
    if (FDatabase) {
        rtl::ShowInformation("Can not change the session name when the database property is set.");
        return;
    }
    FSessionName = Value;
}

void TkelPreferences::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation)
{
    // Clears the pointer when the watched connection is freed, so the names fall back to the
    // stored ones.
    if (Operation == rtl::opRemove && AComponent == FDatabase)
        FDatabase = nullptr;
    rtl::TComponent::Notification(AComponent, Operation);
}
