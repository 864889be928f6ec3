// The kit's widgets, slot guard and resource strings, offscreen.
#include "MessageSeam.h"
#include "ResourceStrings.h"
#include "SlotGuard.h"
#include "Widgets.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rtl::TMsgDlgType;

// One message the seam's handler received, kept in arrival order so the test can check both how
// many came and what each one said.
struct Shown {
    TMsgDlgType kind;
    std::string text;
};

// Connects two slots to one signal. The first throws and the second records the name, so the test
// shows that the seam gets the error and the second slot still runs. Guarded is then checked with
// a thrown value that is no exception class.
TEST(SlotGuard, HandsAnExceptionLeavingASlotToTheMessageSeam)
{
    std::vector<Shown> shown;
    // While scope lives, its handler takes every message the seam would show, so nothing appears
    // on screen and each one lands in shown.
    rtl::TMessageHandlerScope scope([&](TMsgDlgType kind, const std::string& text) { shown.push_back({kind, text}); });
    QObject sender;
    gui::GuardedConnect(&sender, &QObject::objectNameChanged, &sender, [] { throw std::runtime_error("disk full"); });
    QString seen;
    gui::GuardedConnect(&sender, &QObject::objectNameChanged, &sender, [&](const QString& name) { seen = name; });
    // Emits objectNameChanged once, which runs both guarded slots in the order they were
    // connected.
    sender.setObjectName("x");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, TMsgDlgType::mtError);
    EXPECT_EQ(shown[0].text, "disk full");
    EXPECT_EQ(seen, "x");  // the next slot still ran

    // Guarded wraps a callable without a connection; a thrown int still reaches the seam, with a
    // generic text in place of a message.
    auto guarded = gui::Guarded([] { throw 42; });
    guarded();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Unknown exception");
}

TEST(ResourceStrings, BothGroupsAreRegisteredWithTheirSources)
{
    // Each group's size is checked as it stands; the loops below also require unique identifiers
    // within a group and a source text that agrees with ResourceSource.
    EXPECT_EQ(gui::BarResourceStrings().size(), 156u);
    EXPECT_EQ(gui::GridResourceStrings().size(), 302u);
    std::set<std::string> bar;
    for (const auto& entry : gui::BarResourceStrings()) {
        EXPECT_TRUE(bar.insert(entry.Identifier).second) << entry.Identifier;
        EXPECT_EQ(gui::ResourceSource(entry.Identifier), entry.Source);
    }
    int shared = 0;
    std::set<std::string> grid;
    for (const auto& entry : gui::GridResourceStrings()) {
        EXPECT_TRUE(grid.insert(entry.Identifier).second) << entry.Identifier;
        EXPECT_EQ(gui::ResourceSource(entry.Identifier), entry.Source);
        // Counts the grid identifiers that also appear in the bar group; a set lookup keeps each
        // one counted once.
        shared += bar.count(entry.Identifier) ? 1 : 0;
    }
    EXPECT_EQ(shared, 3);  // the library's three strings stand in both groups
    EXPECT_EQ(gui::ResourceSource("dxSBAR_TABSHEET1"), " Toolbars ");
    EXPECT_EQ(gui::ResourceSource("scxCantCreateRegistryKey"), "Can't create the registry key: \\%s");
    EXPECT_EQ(gui::ResourceSource("scxGridConverterIntermediaryMissing"),
              "Missing an intermediary component!\r\nPlease add a %s component to the form.");
}

TEST(ResourceStrings, SetReplacesTheShownTextAndRefusesUnknownIdentifiers)
{
    // Setting a string changes only the text the widgets show: NoDataText takes the new text while
    // ResourceSource still answers the registered source.
    gui::SetResourceString("scxGridNoDataInfoText", "<Geen gegevens>");
    EXPECT_EQ(gui::TGrid::NoDataText(), QString("<Geen gegevens>"));
    EXPECT_EQ(gui::ResourceSource("scxGridNoDataInfoText"), "<No data to display>");
    // Registering an identifier again with the same source is accepted and leaves the text that
    // was set before.
    gui::RegisterResourceString("scxGridNoDataInfoText", "<No data to display>");  // same source: text kept
    EXPECT_EQ(gui::ResourceString("scxGridNoDataInfoText"), "<Geen gegevens>");
    // Sets the source text back so later tests see the default text again.
    gui::SetResourceString("scxGridNoDataInfoText", "<No data to display>");

    // An unknown identifier cannot be set, and a known one cannot be registered with a different
    // source; reading an unknown one answers an empty string instead of throwing.
    EXPECT_THROW(gui::SetResourceString("scxNoSuchString", "x"), gui::EResourceStringError);
    EXPECT_THROW(gui::RegisterResourceString("scxGridNoDataInfoText", "other"), gui::EResourceStringError);
    EXPECT_EQ(gui::ResourceString("scxNoSuchString"), "");
}

TEST(Widgets, RadioAndCheckGroupsBuildUnnamedButtonsFromTheirItems)
{
    // A group built from items starts with no selection (-1); SetItemIndex(-1) clears a selection
    // again.
    gui::TRadioGroup radio;
    radio.SetItems({"Yes", "No", "Maybe"});
    EXPECT_EQ(radio.ItemIndex(), -1);
    radio.SetItemIndex(2);
    EXPECT_EQ(radio.ItemIndex(), 2);
    radio.SetItemCaption(0, "Ja");
    EXPECT_EQ(radio.Items(), QStringList({"Ja", "No", "Maybe"}));
    radio.SetItemIndex(-1);
    EXPECT_EQ(radio.ItemIndex(), -1);
    // The buttons made from the items carry no object name, so each item is reached only through
    // the group's index-based calls.
    for (QAbstractButton* button : radio.findChildren<QAbstractButton*>())
        EXPECT_TRUE(button->objectName().isEmpty());

    gui::TCheckGroup check;
    check.SetItems({"A", "B"});
    check.SetItemChecked(1, true);
    EXPECT_FALSE(check.ItemChecked(0));
    EXPECT_TRUE(check.ItemChecked(1));
}

TEST(Widgets, APushButtonFollowsItsLinkedAction)
{
    // The action is a child of the button, so Qt frees it together with the button at the end of
    // the test.
    QPushButton button;
    auto* action = new QAction("&Open", &button);
    action->setToolTip("Opens a file");
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
    // Once linked, the button takes the action's text and enabled state, follows later changes to
    // both, and a click triggers the action.
    gui::LinkButtonAction(&button, action);
    EXPECT_EQ(button.text(), "&Open");
    EXPECT_EQ(gui::LinkedAction(&button), action);
    action->setText("&Openen");
    action->setEnabled(false);
    EXPECT_EQ(button.text(), "&Openen");
    EXPECT_FALSE(button.isEnabled());
    action->setEnabled(true);
    button.click();
    EXPECT_EQ(triggered, 1);

    // Passing nullptr breaks the link: LinkedAction answers null and a click no longer triggers
    // the action, so the count stays at 1.
    gui::LinkButtonAction(&button, nullptr);
    EXPECT_EQ(gui::LinkedAction(&button), nullptr);
    button.click();
    EXPECT_EQ(triggered, 1);
}

TEST(Widgets, ABarItemFollowsItsAction)
{
    QAction action("Save");
    gui::TBarItem item;
    // After SetAction the item follows the action's text, triggering the item triggers the action,
    // and LinkedAction also answers for a bar item.
    item.SetAction(&action);
    action.setText("Bewaar");
    EXPECT_EQ(item.text(), "Bewaar");
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    item.trigger();
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(gui::LinkedAction(&item), &action);
}

TEST(Widgets, TheGridShowsColumnAndBandCaptionsOfItsView)
{
    // The model has two columns and no rows, so the grid has only headers to show and paints its
    // no-data text.
    gui::TGrid grid;
    QStandardItemModel model(0, 2);
    // The view and both columns are created with a parent, so the view takes their ownership;
    // deleting a column removes it from the view's count.
    auto* view = new gui::TGridBandedTableView(&grid);
    view->SetModel(&model);
    view->AddBand("Person");
    auto* name = new gui::TGridColumn(view);
    name->SetCaption("Name");
    auto* city = new gui::TGridColumn(view);
    city->SetCaption("City");
    grid.SetView(view);
    // The site's header shows the view's column captions by position: index 1 is the second column
    // created.
    EXPECT_EQ(grid.Site()->model()->headerData(1, Qt::Horizontal).toString(), "City");
    view->SetBandCaption(0, "Persoon");
    // A band caption changed after SetView still reaches the band header's model.
    EXPECT_EQ(grid.BandHeader()->model()->headerData(0, Qt::Horizontal).toString(), "Persoon");
    EXPECT_EQ(view->ColumnCount(), 2);
    delete name;
    EXPECT_EQ(view->ColumnCount(), 1);
    grid.resize(300, 200);
    grid.grab();  // paints the no-data text without a fault
}

}  // namespace
