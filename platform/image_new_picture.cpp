#include "image_new_picture.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <sys/mman.h>

namespace ks::platform::moves {

namespace {

constexpr size_t HugePage = size_t(2) << 20;

// Memory of its own, mapped apart from the heap and aligned to a huge page, so that marking it
// free for the kernel touches nothing the allocator keeps.
void* MapPictureMemory(size_t bytes)
{
    const size_t span = bytes + HugePage;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + HugePage - 1) & ~uintptr_t(HugePage - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const uintptr_t end = start + span;
    if (end > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    return reinterpret_cast<void*>(aligned);
}

// The memory of given-up pictures, newest last. Clearing the pages of a new 48 MB picture
// costs the kernel more than most effects' own work; a picture given up is usually followed
// by one of the same size (undo, then another effect).
class KeptMemory {
public:
    static KeptMemory& instance()
    {
        // Never destroyed: pictures may still go after static destruction has begun.
        static auto* kept = new KeptMemory;
        return *kept;
    }

    void* take(size_t bytes)
    {
        const std::lock_guard lock(m_mutex);
        for (auto block = m_blocks.begin(); block != m_blocks.end(); ++block) {
            if (block->bytes == bytes) {
                void* memory = block->memory;
                m_bytes -= bytes;
                m_blocks.erase(block);
                return memory;
            }
        }
        return nullptr;
    }

    void give(void* memory, size_t bytes)
    {
        // The kernel may take the pages back while they are kept; a write before that keeps them.
        if (bytes > MaxBytes) {
            munmap(memory, bytes);
            return;
        }
        madvise(memory, bytes, MADV_FREE);
        const std::lock_guard lock(m_mutex);
        m_blocks.push_back({memory, bytes});
        m_bytes += bytes;
        while (m_blocks.size() > MaxBlocks || m_bytes > MaxBytes) {
            munmap(m_blocks.front().memory, m_blocks.front().bytes);
            m_bytes -= m_blocks.front().bytes;
            m_blocks.pop_front();
        }
    }

    int count()
    {
        const std::lock_guard lock(m_mutex);
        return int(m_blocks.size());
    }

private:
    // Two pictures, and no more memory than two of 64 megapixels: beyond that, holding it
    // would cost more than clearing it.
    static constexpr size_t MaxBlocks = 2;
    static constexpr size_t MaxBytes = size_t(512) << 20;
    struct Block {
        void* memory;
        size_t bytes;
    };
    std::mutex m_mutex;
    std::deque<Block> m_blocks;
    size_t m_bytes = 0;
};

struct PictureMemory {
    void* memory;
    size_t bytes;
};

void GiveUpPicture(void* info)
{
    auto* picture = static_cast<PictureMemory*>(info);
    KeptMemory::instance().give(picture->memory, picture->bytes);
    delete picture;
}

} // namespace

bool Stored32(const QImage& image)
{
    const QImage::Format format = image.format();
    return !image.isNull() && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                               format == QImage::Format_ARGB32_Premultiplied);
}

QImage NewPicture(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || (depth != 32 && depth != 8))
        return QImage(width, height, format);
    // Rows of whole 32-bit words, as Qt lays them out.
    const qsizetype bytesPerLine = (qsizetype(width) * (depth / 8) + 3) & ~qsizetype(3);
    const size_t bytes = size_t(bytesPerLine) * size_t(height);
    if (bytes < 4 * HugePage || bytesPerLine > std::numeric_limits<int>::max() / 2)
        return QImage(width, height, format);
    const size_t whole = (bytes + HugePage - 1) / HugePage * HugePage;
    void* memory = KeptMemory::instance().take(whole);
    if (!memory) {
        memory = MapPictureMemory(whole);
        if (!memory)
            return {};
        madvise(memory, whole, MADV_HUGEPAGE); // a hint: without it, ordinary pages
    }
    auto* picture = new PictureMemory{memory, whole};
    QImage image(static_cast<uchar*>(memory), width, height, bytesPerLine, format, GiveUpPicture,
                 picture);
    if (image.isNull()) {
        GiveUpPicture(picture);
        return {};
    }
    return image;
}

int KeptPictureMemory()
{
    return KeptMemory::instance().count();
}

} // namespace ks::platform::moves
