// The report engine's outputs with widgets: printing on a printer and the
// preview widget. The engine itself (layout, PDF, images) needs no more than
// a QGuiApplication; these need a QApplication and Qt's printing. None of them
// shows a dialog.
#pragma once

#include <QWidget>

#include <memory>

class QPrinter;

namespace report {

struct TPreparedPages;

// Prints the pages on Printer as it is set up (no dialog); each page sets the
// printer's page size. Raises EReportError when there are no pages or the
// printer cannot start.
void PrintPages(const TPreparedPages& Pages, QPrinter& Printer);

// The preview: one page at a time, scaled to the widget's width, with Page Up,
// Page Down, Home and End to move between pages. It shares the pages, so
// preparing the report again does not pull them from under it.
class TPreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewWidget(QWidget* Parent = nullptr);

    void SetPages(std::shared_ptr<const TPreparedPages> Pages);
    int PageIndex() const { return FPageIndex; }
    int PageCount() const;
    void SetPageIndex(int Index);

    Q_SIGNAL void PageChanged(int Index);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    std::shared_ptr<const TPreparedPages> FPages;
    int FPageIndex = 0;
};

}  // namespace report
