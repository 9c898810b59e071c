#pragma once
// frmAssociate: Setmoor's one window. Lists the extensions the suite handles, preselects
// the studio's own types and every image type, and on Accept binds the selected rows to
// Pixmoor, Inkmoor or Tunmoor for the current user.

#include "platform/desktop/file_associations.h"
#include "suite/skin.h"

#include <QWidget>
#include <memory>

class QLabel;

namespace ks {
class uButton;
}
namespace ks::platform {
class CaptionSkin;
class Grid;
} // namespace ks::platform

namespace setmoor {

struct SetmoorState {
    int skinNumber = 6;
    int mainLeft = 0, mainTop = 0, mainWidth = 0, mainHeight = 0; // twips
    QString programFolder;                                        // with separator
    QString version;                                              // "1.0.1"
};

// Column numbers in the order they are added.
enum Column { kExtension = 1, kAssociatedProgram, kPreviousAssociation, kCommandLine, kType };

class frmAssociate : public QWidget, public ks::SkinnedWindow {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 579;
    static constexpr int kDesignHeight = 239;
    static constexpr int kPanelWidth = 105;

    explicit frmAssociate(SetmoorState& state, QWidget* parent = nullptr);
    ~frmAssociate() override;

    void RefreshFull() override;
    void LoadPixmoorFileTypes();
    void SelectPXtypes();
    void SelectImageTypes();
    // Binds every selected row to its program; what Accept does before its message.
    ks::platform::BindResult AssociateSelected();

    ks::platform::Grid* lv() const { return m_lv; }
    QLabel* label() const { return Label1; }
    QWidget* panel() const { return Picture1; }
    QWidget* client() const { return m_client; }
    ks::uButton* acceptButton() const { return cmdPixmoor; }
    ks::uButton* exitButton() const { return cmdUnload; }

Q_SIGNALS:
    // The window has unloaded; the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpGrid();
    void layOut();
    void accept();
    void saveColumnPositions();
    void restorePlace();
    void savePlace();
    void recordPrevious(const ks::platform::BindResult& result);

    SetmoorState& m_state;
    std::unique_ptr<ks::platform::CaptionSkin> m_skin;
    bool m_unloaded = false;
    QWidget* m_client = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* Picture1 = nullptr;
    ks::uButton* cmdPixmoor = nullptr;
    ks::uButton* cmdUnload = nullptr;
    ks::platform::Grid* m_lv = nullptr;
};

} // namespace setmoor
