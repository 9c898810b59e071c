#pragma once
// frmTextpad: Inkmoor's window. The editor fills the client area; the File, Edit and Skin
// menus drive files, the timed undo history, the clipboard, preview, margins and printing.

#include "suite/skin.h"
#include "textpad/chunked_text.h"
#include "textpad/text_file.h"
#include "textpad/undo_timer.h"

#include <QFuture>
#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QTextDocument;
class QPlainTextEdit;

namespace ink {

struct TextpadState;
class GatheredLines;
class UndoRecorder;

// The captions of the skin menu: index = skin table row. Row 10 is offered as "Gothic".
QStringList TextpadSkinCaptions();

class frmTextpad : public QWidget, public ks::SkinnedWindow {
    Q_OBJECT
public:
    // `timer` drives the undo snapshots (a real 500 ms timer when null).
    frmTextpad(TextpadState& state, std::unique_ptr<UndoTimer> timer = nullptr,
               QWidget* parent = nullptr);
    ~frmTextpad() override;

    bool OpenText(const QString& path);
    // As OpenText, with the file already read (a start reads it while the window is made).
    bool OpenRead(const QString& path, ReadResult read);
    bool SaveText(const QString& path);
    void SkinArray();
    void RefreshFull() override;

    // Menu actions, by their item names.
    void mnuNew();
    void mnuOpen();
    void mnuSave();
    void mnuSaveAs();
    void mnuPageSetup();
    void mnuPrintPreview();
    void mnuPrint();
    void mnuExit();
    void mnuUndo();
    void mnuRedo();
    void mnuCut();
    void mnuCopy();
    void mnuPaste();
    void mnuSelectAll();
    void mnuColor(int index);

    QPlainTextEdit* editor() const { return m_rtbInk; }
    QString tag() const { return m_tag; }
    // A large file shows its start at once and takes the rest in steps between events.
    bool isLoading() const { return m_loadEnd > m_loadedUpTo; }
    void finishLoading();
    // The text the preview and printing lay out: the editor's, with the soft breaks of
    // long lines joined back, so a long line wraps at the margin as one paragraph.
    QString printText() const;
    bool isChanged() const { return m_changed; }
    const TextFormat& fileFormat() const { return m_format; }
    UndoRecorder& undoRecorder() const { return *m_undo; }
    QAction* action(const QString& name) const; // "mnuSave", "mnuColor(3)", ...
    QMenuBar* menuBar() const { return m_menuBar; }
    ks::platform::CaptionSkin* skinObject() const { return m_skin.get(); }

    // The window's place in twips, as saved at close.
    struct Place {
        double left, top, width, height;
    };
    Place placeInTwips() const;

Q_SIGNALS:
    // The window closed for good: the program should end.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    bool openFile(const QString& path, const QByteArray& encoding); // encoding: tried first
    void changeNotification();
    void loadMore();
    void loadDone(bool complete);
    bool askAboutChanges(); // false: the user cancelled closing
    void savePlace();
    void restorePlace();
    void printAfterCloseIfAsked();
    // The editor's document, or `holder` filled with printText() where the two differ.
    const QTextDocument& printDocument(std::unique_ptr<QTextDocument>& holder) const;
    void message(const QString& text);

    TextpadState& m_state;
    std::unique_ptr<ks::platform::CaptionSkin> m_skin;
    QMenuBar* m_menuBar = nullptr;
    QPlainTextEdit* m_rtbInk = nullptr;
    UndoRecorder* m_undo = nullptr;
    GatheredLines* m_gathered = nullptr;
    QString m_tag;
    TextFormat m_format;
    QString m_openedText; // the text as opened, kept only while its lines end in different ways
    // A file still loading: its first part is in, the rest goes in from the end backwards, so
    // the text put in can be given back at once and the file is never held twice over.
    QString m_loadRest;
    qsizetype m_loadedUpTo = 0; // the first part's end
    qsizetype m_loadEnd = 0;    // what of m_loadRest is not in the editor yet ends here
    // What is in, packed on a worker for the undo history's first snapshot, last part first.
    std::vector<QFuture<ChunkedText>> m_loadPacks;
    bool m_changed = false;
    QHash<QString, QAction*> m_actions;
};

} // namespace ink
