/*
 * The batch dialog builds its form, turns the widgets into BatchSettings, and shows PlanBatch's
 * outcome as a preview after every change of any input. Start plans again and hands the plan to
 * the dialog's own BatchRun. That object's progress signal drives the bar, and its finished signal
 * shows the summary, enables the inputs again and tells the host the files changed. While a run is
 * going, Close, Esc and the window's close button all cancel it instead of closing, so the window
 * stays until the run has ended.
 */
#include "frm_batch.h"

#include "batch_run.h"
#include "platform/image/saving.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pixmoor {
namespace {

// The formats offered, one name each (the aliases write the same files).
const char* const kFormats[] = {"jpg", "png", "webp", "tif", "gif", "bmp", "avif", "heic",
                                "jxl", "tga", "pcx",  "ppm", "pgm", "pbm", "pic"};

} // namespace

frmBatch::frmBatch(const QStringList& files, BrowsingHost& host, QWidget* parent)
    : QDialog(parent), m_files(files), m_host(&host), m_run(new BatchRun(this))
{
    setObjectName(QStringLiteral("frmBatch"));
    setWindowTitle(files.size() == 1 ? QStringLiteral("Batch - 1 file")
                                     : QStringLiteral("Batch - %1 files").arg(files.size()));
    buildWidgets();
    connect(m_run, &BatchRun::progress, this, [this](int done, int total) {
        // With a total of 0 the maximum stays 1, so the bar shows empty rather than Qt's busy
        // indicator for a 0 to 0 range.
        m_progress->setMaximum(std::max(1, total));
        m_progress->setValue(done);
    });
    connect(m_run, &BatchRun::finished, this, &frmBatch::runEnded);
    // Called after buildWidgets because it reads every input and sets the preview, the problem
    // text and Start.
    refreshPlan();
}

frmBatch* frmBatch::openFor(QPointer<frmBatch>& current, const QStringList& files,
                            BrowsingHost& host, QWidget* owner, const QString& noneChosenHint)
{
    // With no files, no window is made and current is left as it was.
    if (files.isEmpty()) {
        host.showMessage(noneChosenHint, QString());
        return nullptr;
    }
    // A running window is kept even when the files asked for differ; those files are not used.
    if (current && current->run().running()) {
        current->raise();
        current->activateWindow();
        return current;
    }
    // The idle window is closed; with WA_DeleteOnClose it is then deleted, and the QPointer would
    // clear itself.
    if (current)
        current->close();
    current = new frmBatch(files, host, owner);
    current->setAttribute(Qt::WA_DeleteOnClose);
    current->setWindowFlag(Qt::Window);
    current->show();
    return current;
}

frmBatch::~frmBatch() = default;

void frmBatch::buildWidgets()
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("cboFormat"));
    // The empty data marks "keep the format", and settings() passes it on as an empty format.
    m_format->addItem(QStringLiteral("Keep each file's format"), QString());
    for (const char* format : kFormats) {
        const QString extension = QString::fromLatin1(format);
        // Only formats with an encoder installed are offered, so the list can be shorter than
        // kFormats.
        if (ks::platform::EncoderInstalled(extension))
            m_format->addItem(extension.toUpper(), extension);
    }
    form->addRow(QStringLiteral("&Format:"), m_format);

    m_resize = new QComboBox(this);
    m_resize->setObjectName(QStringLiteral("cboResize"));
    // The items must stay in the order of BatchResize, as settings() casts the current index
    // straight to it.
    m_resize->addItems({QStringLiteral("Keep the size"), QStringLiteral("Percent of the size"),
                        QStringLiteral("Fit within")});
    m_percent = new QSpinBox(this);
    m_percent->setObjectName(QStringLiteral("spnPercent"));
    m_percent->setRange(1, 1000);
    m_percent->setValue(50);
    m_percent->setSuffix(QStringLiteral(" %"));
    m_width = new QSpinBox(this);
    m_width->setObjectName(QStringLiteral("spnWidth"));
    m_height = new QSpinBox(this);
    m_height->setObjectName(QStringLiteral("spnHeight"));
    for (QSpinBox* side : {m_width, m_height}) {
        side->setRange(1, 65000);
        side->setSuffix(QStringLiteral(" px"));
    }
    m_width->setValue(1920);
    m_height->setValue(1080);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_resize);
    sizeRow->addWidget(m_percent);
    sizeRow->addWidget(m_width);
    sizeRow->addWidget(new QLabel(QStringLiteral("x"), this));
    sizeRow->addWidget(m_height);
    form->addRow(QStringLiteral("&Size:"), sizeRow);

    m_effect = new QComboBox(this);
    m_effect->setObjectName(QStringLiteral("cboEffect"));
    m_effect->addItem(QStringLiteral("(none)"), QString());
    for (const QString& word : BatchEffectWords())
        m_effect->addItem(word, word);
    form->addRow(QStringLiteral("&Effect:"), m_effect);

    m_pattern = new QLineEdit(this);
    m_pattern->setObjectName(QStringLiteral("txtPattern"));
    // An empty pattern keeps each file's name, and only then can the originals be replaced.
    m_pattern->setPlaceholderText(QStringLiteral("keep the names; holiday-### numbers them"));
    m_pattern->setToolTip(QStringLiteral("# the counter, padded to as many digits as there are "
                                         "#; * the file's own name"));
    m_counter = new QSpinBox(this);
    m_counter->setObjectName(QStringLiteral("spnCounter"));
    m_counter->setRange(0, 999999);
    // The counter's start is passed to the plan as counterStart.
    m_counter->setValue(1);
    m_counter->setPrefix(QStringLiteral("from "));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_pattern, 1);
    nameRow->addWidget(m_counter);
    form->addRow(QStringLiteral("&Names:"), nameRow);

    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("txtFolder"));
    m_folder->setPlaceholderText(QStringLiteral("beside each original"));
    m_browse = new QPushButton(QStringLiteral("&Browse..."), this);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        // With the field empty, browsing starts in the first file's folder; otherwise in the
        // folder typed.
        const QString start = m_folder->text().isEmpty() && !m_files.isEmpty()
                                  ? QFileInfo(m_files.first()).absolutePath()
                                  : m_folder->text();
        const QString chosen = m_host->browseFolder(this, start);
        // A cancelled browse returns an empty path and leaves the field as it was.
        if (!chosen.isEmpty())
            m_folder->setText(chosen);
    });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    form->addRow(QStringLiteral("F&older:"), folderRow);

    m_replace = new QCheckBox(QStringLiteral("&Overwrite the original files"), this);
    m_replace->setObjectName(QStringLiteral("chkReplace"));
    m_replace->setToolTip(QStringLiteral("Only a new file of the same name in the same folder "
                                         "replaces its original; other files are never "
                                         "written over."));
    form->addRow(QString(), m_replace);

    m_preview = new QTreeWidget(this);
    m_preview->setObjectName(QStringLiteral("lstPreview"));
    m_preview->setRootIsDecorated(false);
    m_preview->setHeaderLabels({QStringLiteral("File"), QStringLiteral("New name")});
    m_preview->header()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(m_preview, 1);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("lblProblem"));
    m_problem->setWordWrap(true);
    layout->addWidget(m_problem);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("barProgress"));
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    m_summary = new QPlainTextEdit(this);
    m_summary->setObjectName(QStringLiteral("txtSummary"));
    m_summary->setReadOnly(true);
    // The summary is capped at about six text lines and hidden until a run ends.
    m_summary->setMaximumHeight(fontMetrics().height() * 6);
    m_summary->hide();
    layout->addWidget(m_summary);

    auto* buttons = new QDialogButtonBox(this);
    m_start = buttons->addButton(QStringLiteral("&Start"), QDialogButtonBox::AcceptRole);
    m_start->setObjectName(QStringLiteral("cmdStart"));
    m_cancel = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter in a field must not start the work by surprise.
    m_start->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_start, &QPushButton::clicked, this, &frmBatch::startRun);
    connect(m_cancel, &QPushButton::clicked, this, &frmBatch::cancelOrClose);
    layout->addWidget(buttons);

    // Every input change rebuilds the whole preview, so it follows each keystroke in the name and
    // folder fields.
    const auto replan = [this] { refreshPlan(); };
    connect(m_format, &QComboBox::currentIndexChanged, this, replan);
    connect(m_resize, &QComboBox::currentIndexChanged, this, replan);
    connect(m_effect, &QComboBox::currentIndexChanged, this, replan);
    for (QSpinBox* spin : {m_percent, m_width, m_height, m_counter})
        connect(spin, &QSpinBox::valueChanged, this, replan);
    connect(m_pattern, &QLineEdit::textChanged, this, replan);
    connect(m_folder, &QLineEdit::textChanged, this, replan);
    connect(m_replace, &QCheckBox::toggled, this, replan);
    resize(620, 560);
}

BatchSettings frmBatch::settings() const
{
    BatchSettings s;
    s.format = m_format->currentData().toString();
    // Relies on the resize items being listed in BatchResize order.
    s.resize = static_cast<BatchResize>(m_resize->currentIndex());
    s.percent = m_percent->value();
    s.box = QSize(m_width->value(), m_height->value());
    s.effect = m_effect->currentData().toString();
    s.pattern = m_pattern->text();
    s.counterStart = m_counter->value();
    // Surrounding spaces are dropped; an empty folder means beside each original, as the
    // placeholder says.
    s.outputFolder = m_folder->text().trimmed();
    // The box is offered only where it can apply; ticked and then put out of reach, it
    // replaces nothing.
    s.replaceOriginals = m_replace->isChecked() && s.pattern.isEmpty() && !s.renameOnly();
    return s;
}

void frmBatch::refreshPlan()
{
    const BatchSettings s = settings();
    m_percent->setVisible(s.resize == BatchResize::Percent);
    m_width->setVisible(s.resize == BatchResize::FitWithin);
    m_height->setVisible(s.resize == BatchResize::FitWithin);
    // Only a file written back under its own name in its own folder can replace it.
    m_replace->setEnabled(!s.renameOnly() && s.pattern.isEmpty());
    m_preview->clear();
    // A refusal leaves the preview empty and Start off; its text explains why.
    const QString refusal = SettingsRefusal(s);
    m_problem->setText(refusal);
    // Start also stays off while a run is going.
    m_start->setEnabled(refusal.isEmpty() && !m_files.isEmpty() && !m_run->running());
    if (!refusal.isEmpty())
        return;
    const std::vector<BatchItem> plan =
        PlanBatch(m_files, s, [](const QString& path) { return QFileInfo::exists(path); });
    QList<QTreeWidgetItem*> rows;
    for (const BatchItem& item : plan) {
        QString shown;
        // A skip reason wins over a replacement; otherwise the new file name is shown.
        if (!item.skipReason.isEmpty())
            shown = QStringLiteral("skipped: ") + item.skipReason;
        else if (item.replacesSource)
            shown = QFileInfo(item.target).fileName() + QStringLiteral(" (replaces it)");
        else
            shown = QFileInfo(item.target).fileName();
        rows << new QTreeWidgetItem(QStringList{QFileInfo(item.source).fileName(), shown});
    }
    m_preview->addTopLevelItems(rows);
}

void frmBatch::setInputsEnabled(bool on)
{
    // Start and Close are left out; startRun, cancelOrClose and runEnded set them.
    for (QWidget* input :
         std::initializer_list<QWidget*>{m_format, m_resize, m_percent, m_width, m_height, m_effect,
                                         m_pattern, m_counter, m_folder, m_browse, m_replace})
        input->setEnabled(on);
}

void frmBatch::startRun()
{
    const BatchSettings s = settings();
    // Checked again here, so a refused or running state never starts a second run.
    if (!SettingsRefusal(s).isEmpty() || m_run->running())
        return;
    // Planned again now: a file may have come or gone since the preview.
    std::vector<BatchItem> plan =
        PlanBatch(m_files, s, [](const QString& path) { return QFileInfo::exists(path); });
    setInputsEnabled(false);
    m_start->setEnabled(false);
    // While running, the Close button is the Cancel button.
    m_cancel->setText(QStringLiteral("Cancel"));
    m_summary->hide();
    m_summary->clear();
    m_progress->setValue(0);
    // The plan moves into the run; settings are passed alongside.
    m_run->start(std::move(plan), s);
}

void frmBatch::cancelOrClose()
{
    if (m_run->running()) {
        m_run->cancel();
        // runEnded enables it again once the run reports finished.
        m_cancel->setEnabled(false); // until the items under way have stopped
        return;
    }
    close();
}

void frmBatch::runEnded()
{
    // The summary is built from the run's results, then the buttons and inputs are restored.
    m_summary->setPlainText(BatchSummary(m_run->results()));
    m_summary->show();
    m_cancel->setText(QStringLiteral("Close"));
    m_cancel->setEnabled(true);
    setInputsEnabled(true);
    // Replanning shows what the disk now holds and works out Start again.
    refreshPlan();
    // The host is told even if the run was cancelled part way.
    m_host->filesChanged();
}

QString frmBatch::summary() const
{
    // startRun hides the summary, so this is empty during a run as well as before the first.
    return m_summary->isHidden() ? QString() : m_summary->toPlainText();
}

void frmBatch::reject()
{
    // Esc while the work runs cancels it; the window stays to show what was done.
    if (m_run->running()) {
        // Esc while running cancels instead of closing, just as the button does.
        cancelOrClose();
        return;
    }
    QDialog::reject();
}

void frmBatch::closeEvent(QCloseEvent* event)
{
    if (m_run->running()) {
        cancelOrClose();
        // Ignoring the event keeps the window open until the run has finished.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace pixmoor
