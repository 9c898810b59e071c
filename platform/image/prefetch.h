#pragma once
// Decoding ahead: the images next to the one shown are decoded at display size on a worker
// thread, so that stepping to one of them shows it at once. A small cache, newest use first,
// keyed by path, modification time, file size and the box decoded for: a file changed since
// its decode is a miss. Only a few images are held and asked ahead; a new folder drops the
// cache, the waiting work and the results of a decode still running.

#include "codec.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <optional>

namespace ks::platform {

class ImagePrefetch : public QObject {
    Q_OBJECT
public:
    // capacity: images held at most; bytes: their pixels at most.
    explicit ImagePrefetch(int capacity = 4, qint64 bytes = 256ll << 20, QObject* parent = nullptr);
    ~ImagePrefetch() override;

    // The one the image documents ask, created on first use.
    static ImagePrefetch& shared();

    // The folder the paths come from; another one drops everything held or waiting.
    void setFolder(const QString& folder);
    QString folder() const;
    // Decodes these paths (nearest first, the first capacity - 1 of them) into box; what
    // waits for a path not named any more is dropped.
    void ahead(const QStringList& paths, const QSize& box);
    // The decode of path into box, when held and the file is unchanged since.
    std::optional<DecodedImage> find(const QString& path, const QSize& box);
    bool holds(const QString& path, const QSize& box) const;
    int heldCount() const;
    qint64 heldBytes() const;
    // Decodes finished since the start (for tests and benchmarks).
    int decoded() const;
    // True while a decode waits or runs.
    bool busy() const;

Q_SIGNALS:
    // A decode was stored (emitted on the thread that owns this object).
    void stored(const QString& path);

private:
    struct State;
    void run(quint64 generation, const QString& path, const QSize& box);

    std::shared_ptr<State> m_state;
    QThreadPool m_worker;
};

} // namespace ks::platform
