// Small widgets of ours for control kinds that Qt lacks: a radio group and a
// check group (a titled box of option buttons built from an item list), a
// labelled edit, a panel with a caption, a check-box list, a banded grid with
// its table views and columns, a bar manager over menu bars and tool bars and
// bar items that may follow an action. Plus the link by which a push button
// follows an action, as a tool button follows its default action.
//
// The parts a widget builds inside itself (the option buttons of a group, the
// inner list and edit, the grid's table) carry no object name: the translator
// walks named objects only, so they are translated through their container.
#pragma once

#include <QAbstractItemModel>
#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QHeaderView;
class QLineEdit;
class QListWidget;
class QTableView;
class QVBoxLayout;

namespace gui {

// ---------------------------------------------------------------- action links

// Makes Button show Action's text, tool tip and enabled state (now and whenever
// the action changes) and trigger the action when clicked. A nil Action ends
// the link.
void LinkButtonAction(QAbstractButton* Button, QAction* Action);
// The action Object follows: a tool button's default action, the action linked
// to a push button, a bar item's action; nil when none.
QAction* LinkedAction(const QObject* Object);

// ---------------------------------------------------------------- groups

// A titled box of option buttons, one per item, in item order.
class TItemGroupBox : public QGroupBox {
    Q_OBJECT
public:
    int ItemCount() const { return static_cast<int>(FButtons.size()); }
    QStringList Items() const;
    // Replaces the buttons by one per item.
    void SetItems(const QStringList& Items);
    QString ItemCaption(int Index) const;
    void SetItemCaption(int Index, const QString& Caption);
    QAbstractButton* ItemButton(int Index) const;

protected:
    explicit TItemGroupBox(QWidget* Parent);
    virtual QAbstractButton* CreateButton() = 0;

private:
    QVBoxLayout* FLayout;
    QList<QAbstractButton*> FButtons;
};

// One item selected at most (-1: none).
class TRadioGroup : public TItemGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* Parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int Index);

protected:
    QAbstractButton* CreateButton() override;

private:
    QButtonGroup* FGroup;
};

// Each item checked or not.
class TCheckGroup : public TItemGroupBox {
    Q_OBJECT
public:
    explicit TCheckGroup(QWidget* Parent = nullptr);
    bool ItemChecked(int Index) const;
    void SetItemChecked(int Index, bool Checked);

protected:
    QAbstractButton* CreateButton() override;
};

// ---------------------------------------------------------------- labelled edit

// The label of a labelled edit, a component of its own named "SubLabel".
class TBoundLabel : public QLabel {
    Q_OBJECT
public:
    explicit TBoundLabel(QWidget* Parent = nullptr);
};

// A line edit with its label above it.
class TLabeledEdit : public QWidget {
    Q_OBJECT
public:
    explicit TLabeledEdit(QWidget* Parent = nullptr);
    TBoundLabel* EditLabel() const { return FLabel; }
    QLineEdit* Editor() const { return FEdit; }
    QString Text() const;
    void SetText(const QString& Text);

private:
    TBoundLabel* FLabel;
    QLineEdit* FEdit;
};

// ---------------------------------------------------------------- panel

// A framed area that shows a caption in its middle (under its child widgets).
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* Parent = nullptr);
    QString Caption() const;
    void SetCaption(const QString& Caption);

private:
    QLabel* FCaption;
};

// ---------------------------------------------------------------- check-box list

class TCheckListBox : public QFrame {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* Parent = nullptr);
    void AddItem(const QString& Text, bool Checked = false);
    int ItemCount() const;
    QString ItemText(int Index) const;
    void SetItemText(int Index, const QString& Text);
    bool ItemChecked(int Index) const;
    QListWidget* InnerList() const { return FList; }

private:
    QListWidget* FList;
};

// ---------------------------------------------------------------- grid

class TGridTableView;

// A column of a table view: a caption and, in a banded view, its band.
class TGridColumn : public QObject {
    Q_OBJECT
public:
    // The column is appended to View's columns (View owns it).
    explicit TGridColumn(TGridTableView* View);
    ~TGridColumn() override;
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Caption);
    int BandIndex() const { return FBandIndex; }
    void SetBandIndex(int Index);
    TGridTableView* View() const;

private:
    QString FCaption;
    int FBandIndex = 0;
};

// A table view of a grid: the data model shown and the columns over it
// (column i shows the model's column i under its own caption).
class TGridTableView : public QObject {
    Q_OBJECT
public:
    explicit TGridTableView(QObject* Owner = nullptr);
    ~TGridTableView() override;
    QAbstractItemModel* Model() const { return FModel; }
    void SetModel(QAbstractItemModel* Model);
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    TGridColumn* Column(int Index) const { return FColumns.at(Index); }

    Q_SIGNAL void LayoutChanged();

private:
    friend class TGridColumn;
    QPointer<QAbstractItemModel> FModel;
    QList<TGridColumn*> FColumns;
};

// A table view whose columns stand under bands, each with a caption.
class TGridBandedTableView : public TGridTableView {
    Q_OBJECT
public:
    explicit TGridBandedTableView(QObject* Owner = nullptr);
    int BandCount() const { return static_cast<int>(FBands.size()); }
    void AddBand(const QString& Caption);
    QString BandCaption(int Index) const { return FBands.at(Index); }
    void SetBandCaption(int Index, const QString& Caption);

private:
    QStringList FBands;
};

// The grid control: shows its view's model with the view's column captions,
// the band captions above them for a banded view, and the no-data text when
// the model has no rows.
class TGrid : public QFrame {
    Q_OBJECT
public:
    explicit TGrid(QWidget* Parent = nullptr);
    TGridTableView* View() const { return FView; }
    void SetView(TGridTableView* View);
    QTableView* Site() const { return FSite; }
    QHeaderView* BandHeader() const { return FBandHeader; }
    // The caption the grid shows over column Index (of the model).
    QString HeaderCaption(int Index) const;
    // The text shown when there are no rows (a resource string, read each time).
    static QString NoDataText();

private:
    void Refresh();

    QPointer<TGridTableView> FView;
    QTableView* FSite;
    QHeaderView* FBandHeader;
    class THeaderModel* FHeaderModel;
    class TBandModel* FBandModel;
};

// ---------------------------------------------------------------- bars

// The bars of a window (menu bars and tool bars) with their categories of
// commands.
class TBarManager : public QObject {
    Q_OBJECT
public:
    explicit TBarManager(QObject* Owner = nullptr);
    void AddBar(QWidget* Bar);
    int BarCount() const { return static_cast<int>(FBars.size()); }
    QWidget* Bar(int Index) const { return FBars.at(Index); }
    QStringList Categories() const { return FCategories; }
    void SetCategories(const QStringList& Categories) { FCategories = Categories; }

private:
    QList<QPointer<QWidget>> FBars;
    QStringList FCategories;
};

// A command of the bars. It may follow an action: it then shows the action's
// text and tool tip and triggers it.
class TBarItem : public QAction {
    Q_OBJECT
public:
    explicit TBarItem(QObject* Owner = nullptr);
    QAction* Action() const { return FAction; }
    void SetAction(QAction* Action);

private:
    void Follow();
    QPointer<QAction> FAction;
    QMetaObject::Connection FChanged;
};

}  // namespace gui
