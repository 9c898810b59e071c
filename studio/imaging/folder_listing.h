#pragma once
// The pictures of one folder, in the file viewer's order, for an image window stepping
// through it. Read once per folder and kept while the folder stays unchanged (its
// modification time); the read runs on a worker thread, so a huge folder never holds up the
// window.

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace pixmoor {

class FolderListing : public QObject {
    Q_OBJECT
public:
    explicit FolderListing(QObject* parent = nullptr);
    ~FolderListing() override;

    // The names held for folder while the folder is unchanged since they were read.
    std::optional<QStringList> current(const QString& folder) const;
    // Reads folder on a worker thread; listed() follows. A read of the same folder already
    // running is kept.
    void read(const QString& folder);
    bool reading() const { return m_watcher.isRunning(); }

Q_SIGNALS:
    void listed(const QString& folder);

private:
    struct Result {
        QString folder;
        qint64 stamp = -1;
        QStringList names;
    };
    void finished();

    QString m_folder;
    qint64 m_stamp = -1;
    QStringList m_names;
    QString m_readingFolder;
    QFutureWatcher<Result> m_watcher;
};

} // namespace pixmoor
