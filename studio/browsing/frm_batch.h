#pragma once
// The batch window: the chosen files converted to a format, resized, given an effect and
// renamed by a pattern, with the new names shown before anything runs, progress with Cancel,
// and at the end what failed and why. The rules are batch_rules, the work BatchRun; this holds
// the widgets and their wiring.

#include "batch_rules.h"
#include "browsing_host.h"
#include "studio/studio_export.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace pixmoor {

class BatchRun;

class PIXMOOR_EXPORT frmBatch : public QDialog {
    Q_OBJECT
public:
    frmBatch(const QStringList& files, BrowsingHost& host, QWidget* parent = nullptr);
    ~frmBatch() override;
    // The one batch window of a list: one still working is raised and kept, an idle one gives
    // way to a new window for these files. Null, with the hint said, when none are chosen.
    static frmBatch* openFor(QPointer<frmBatch>& current, const QStringList& files,
                             BrowsingHost& host, QWidget* owner, const QString& noneChosenHint);

    BatchSettings settings() const;
    const QStringList& files() const { return m_files; }
    BatchRun& run() const { return *m_run; }
    // The summary once a run has ended; empty before.
    QString summary() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildWidgets();
    void refreshPlan();
    void startRun();
    void cancelOrClose();
    void runEnded();
    void setInputsEnabled(bool on);

    QStringList m_files;
    BrowsingHost* m_host;
    BatchRun* m_run = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_resize = nullptr;
    QSpinBox* m_percent = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QComboBox* m_effect = nullptr;
    QLineEdit* m_pattern = nullptr;
    QSpinBox* m_counter = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QCheckBox* m_replace = nullptr;
    QTreeWidget* m_preview = nullptr;
    QLabel* m_problem = nullptr;
    QProgressBar* m_progress = nullptr;
    QPlainTextEdit* m_summary = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace pixmoor
