#include "warps.h"

#include "platform/image/kernels/loops.h"
#include "platform/image/kernels/row_driver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace ks::platform::warps {

using vips::VImage;

namespace {

double Arg(const QList<double>& args, int i, double fallback = 0)
{
    return i < args.size() ? args.at(i) : fallback;
}

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Writes the source x and y of pixels [left, left + count) of row y, as float pairs.
using CoordinateRow = std::function<void(int y, int left, int count, float* xy)>;

int WriteCoordinates(VipsRegion* out, void*, void* row, void*, gboolean*)
{
    const auto& write = *static_cast<const CoordinateRow*>(row);
    const VipsRect& area = out->valid;
    for (int y = area.top; y < VIPS_RECT_BOTTOM(&area); ++y)
        write(y, area.left, area.width,
              reinterpret_cast<float*>(VIPS_REGION_ADDR(out, area.left, y)));
    return 0;
}

// The coordinate image mapim reads, worked out tile by tile as mapim asks for it, on libvips'
// own threads: each pixel's two floats computed once, in one step, where a chain of libvips
// arithmetic (xyz, sin, atan2, ifthenelse...) makes a float image for every step.
VImage CoordinateImage(int width, int height, CoordinateRow row)
{
    VipsImage* image = vips_image_new();
    vips_image_init_fields(image, width, height, 2, VIPS_FORMAT_FLOAT, VIPS_CODING_NONE,
                           VIPS_INTERPRETATION_MULTIBAND, 1.0, 1.0);
    auto* owned = new CoordinateRow(std::move(row));
    // Freed with the image, which mapim's result keeps until it is written.
    g_object_set_data_full(G_OBJECT(image), "kelbrin-coordinates", owned,
                           [](gpointer data) { delete static_cast<CoordinateRow*>(data); });
    if (vips_image_pipelinev(image, VIPS_DEMAND_STYLE_ANY, nullptr) != 0 ||
        vips_image_generate(image, nullptr, WriteCoordinates, nullptr, owned, nullptr) != 0) {
        g_object_unref(image);
        throw vips::VError();
    }
    return VImage(image);
}

// Coordinates held inside the picture: a pixel that would come from outside takes the nearest
// edge pixel's. (mapim's own "extend" is not applied by every libvips release: 8.14 leaves
// such pixels transparent black, holes along a rippled picture's edges.)
struct Hold {
    // Just inside the last column and row: the interpolation at exactly the last one would
    // also weigh in the pixel past it.
    static constexpr float Inside = 1.01f;
    float lastX, lastY;
    Hold(int width, int height)
        : lastX(std::max(0.0f, float(width) - Inside)),
          lastY(std::max(0.0f, float(height) - Inside))
    {
    }
    void write(float* xy, float x, float y) const
    {
        xy[0] = std::clamp(x, 0.0f, lastX);
        xy[1] = std::clamp(y, 0.0f, lastY);
    }
};

VImage Warp(const VImage& in, const VImage& coordinates, bool whiteOutside)
{
    auto* options =
        VImage::option()->set("interpolate", vips::VInterpolate::new_from_name("bilinear"));
    if (whiteOutside)
        options->set("background", std::vector<double>{255, 255, 255, 255});
    return in.mapim(coordinates, options);
}

// Each pixel comes from the same radius, turned by the angle (in degrees) the function gives
// for that radius.
CoordinateRow RadialRow(int width, int height, const std::function<double(double radius)>& turn)
{
    const double cx = (width - 1) / 2.0;
    const double cy = (height - 1) / 2.0;
    // The cosine and sine of the turn every quarter pixel of radius, read between entries
    // by linear interpolation: no trigonometry per pixel.
    constexpr double Steps = 4;
    const size_t entries = size_t(std::ceil(std::hypot(cx, cy) * Steps)) + 2;
    auto table = std::make_shared<std::vector<float>>(entries * 2);
    for (size_t i = 0; i < entries; ++i) {
        const double angle = Radians(turn(double(i) / Steps));
        (*table)[i * 2] = float(std::cos(angle));
        (*table)[i * 2 + 1] = float(std::sin(angle));
    }
    const Hold hold(width, height);
    return [=](int y, int left, int count, float* xy) {
        const float* turns = table->data();
        const auto dy = float(y - cy);
        for (int i = 0; i < count; ++i, xy += 2) {
            const auto dx = float(left + i - cx);
            const float at = std::sqrt(dx * dx + dy * dy) * float(Steps);
            const auto entry = size_t(at);
            const float part = at - float(entry);
            const float* a = turns + entry * 2;
            const float c = a[0] + (a[2] - a[0]) * part;
            const float s = a[1] + (a[3] - a[1]) * part;
            hold.write(xy, float(cx) + dx * c - dy * s, float(cy) + dx * s + dy * c);
        }
    };
}

CoordinateRow RippleRow(int width, int height, const QList<double>& args)
{
    const double amplitude = Arg(args, 0);
    const double waves = std::max(1.0, Arg(args, 1, 1));
    const int direction = int(Arg(args, 2));
    const double wavelength = std::max(width, height) / waves;
    // The sideways shift depends on the row only, the up-and-down one on the column only.
    const auto shifts = [&](int count, bool used) {
        std::vector<float> shift(size_t(count), 0.0f);
        for (int i = 0; used && i < count; ++i)
            shift[size_t(i)] = float(std::sin(i * 2 * std::numbers::pi / wavelength) * amplitude);
        return shift;
    };
    auto acrossByRow = std::make_shared<std::vector<float>>(shifts(height, direction != 2));
    auto downByColumn = std::make_shared<std::vector<float>>(shifts(width, direction != 1));
    const Hold hold(width, height);
    return [=](int y, int left, int count, float* xy) {
        const float across = (*acrossByRow)[size_t(y)];
        const float* down = downByColumn->data() + left;
        for (int i = 0; i < count; ++i, xy += 2)
            hold.write(xy, float(left + i) + across, float(y) + down[i]);
    };
}

CoordinateRow TwistRow(int width, int height, const QList<double>& args)
{
    const double strength = Arg(args, 0) * 10.0;
    const double rings = std::max(1.0, Arg(args, 1, 1));
    const double reach = std::hypot(width, height) / 2;
    return RadialRow(width, height, [&](double radius) {
        return std::sin(Radians(radius * 180.0 * rings / reach)) * strength;
    });
}

CoordinateRow SwirlRow(int width, int height, double degrees)
{
    // The full angle at the centre, falling off evenly to none at the corners.
    const double reach = std::hypot(width, height) / 2;
    return RadialRow(width, height, [&](double radius) { return (1 - radius / reach) * degrees; });
}

// Two bytes of a pixel (the first and third, or the second and fourth) weighed in 1/256
// steps, each in its own 16-bit lane of one word: a weighted sum of two bytes stays below
// 65 536.
quint32 Between(quint32 a, quint32 b, quint32 weight)
{
    constexpr quint32 Lanes = 0x00FF00FFu;
    return ((a * (256 - weight) + b * weight + 0x00800080u) >> 8) & Lanes;
}

// The pixel at (x, y) of a 32-bit picture, between its four neighbours in 1/256 steps: each
// byte weighed alike, so any byte order and premultiplied or not.
quint32 Bilinear(const uchar* bits, qsizetype bytesPerLine, int width, int height, float x, float y)
{
    constexpr quint32 Lanes = 0x00FF00FFu;
    const int ix = int(x), iy = int(y);
    const auto fx = quint32((x - float(ix)) * 256 + 0.5f);
    const auto fy = quint32((y - float(iy)) * 256 + 0.5f);
    const auto* top = reinterpret_cast<const quint32*>(bits + bytesPerLine * iy) + ix;
    const auto* bottom = reinterpret_cast<const quint32*>(reinterpret_cast<const uchar*>(top) +
                                                          (iy + 1 < height ? bytesPerLine : 0));
    const int right = ix + 1 < width ? 1 : 0;
    const quint32 even = Between(Between(top[0] & Lanes, top[right] & Lanes, fx),
                                 Between(bottom[0] & Lanes, bottom[right] & Lanes, fx), fy);
    const quint32 odd =
        Between(Between((top[0] >> 8) & Lanes, (top[right] >> 8) & Lanes, fx),
                Between((bottom[0] >> 8) & Lanes, (bottom[right] >> 8) & Lanes, fx), fy);
    return even | (odd << 8);
}

} // namespace

VImage Coordinates(int width, int height)
{
    return VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT);
}

VImage Ripple(const VImage& in, const QList<double>& args)
{
    return Warp(in,
                CoordinateImage(in.width(), in.height(), RippleRow(in.width(), in.height(), args)),
                false);
}

VImage Twist(const VImage& in, const QList<double>& args)
{
    return Warp(in,
                CoordinateImage(in.width(), in.height(), TwistRow(in.width(), in.height(), args)),
                false);
}

VImage Swirl(const VImage& in, double degrees)
{
    return Warp(
        in, CoordinateImage(in.width(), in.height(), SwirlRow(in.width(), in.height(), degrees)),
        false);
}

QImage WarpedStored(ImageOp op, const QList<double>& args, const QImage& source)
{
    if (!kernels::Stored32(source))
        return {};
    const int width = source.width();
    const int height = source.height();
    CoordinateRow row;
    if (op == ImageOp::Ripple)
        row = RippleRow(width, height, args);
    else if (op == ImageOp::Twist)
        row = TwistRow(width, height, args);
    else if (op == ImageOp::Swirl)
        row = SwirlRow(width, height, Arg(args, 0));
    else
        return {};
    const uchar* bits = source.constBits();
    const qsizetype bytesPerLine = source.bytesPerLine();
    // By tiles of 64 x 64: a row of the result crosses the source slantwise, and tile by tile
    // the source rows it reads stay in the cache.
    return kernels::NewByRows(source, width, height, [&](int first, int end, const auto& out) {
        std::vector<float> xy(size_t(kernels::Tile) * 2);
        for (int left = 0; left < width; left += kernels::Tile) {
            const int count = std::min(kernels::Tile, width - left);
            for (int y = first; y < end; ++y) {
                row(y, left, count, xy.data());
                quint32* pixels = out(y) + left;
                for (int i = 0; i < count; ++i)
                    pixels[i] = Bilinear(bits, bytesPerLine, width, height, xy[size_t(i) * 2],
                                         xy[size_t(i) * 2 + 1]);
            }
        }
    });
}

VImage Perspective(const VImage& in, const QList<double>& args)
{
    const int edge = int(Arg(args, 0));
    const double kept = std::clamp(Arg(args, 1, 100) / 100.0, 0.05, 1.0);
    const bool across = edge == 0 || edge == 1; // the top or bottom edge shrinks
    const double length = std::max(1, (across ? in.height() : in.width()) - 1);
    const bool fromStart = edge == 0 || edge == 2;
    const double cx = (in.width() - 1) / 2.0;
    const double cy = (in.height() - 1) / 2.0;
    // From the named edge (kept) to the opposite edge (whole).
    const auto scale = [=](int along) {
        const double toward = fromStart ? along / length : 1 - along / length;
        return kept + toward * (1 - kept);
    };
    return Warp(in,
                CoordinateImage(in.width(), in.height(),
                                [=](int y, int left, int count, float* xy) {
                                    for (int i = 0, x = left; i < count; ++i, ++x, xy += 2) {
                                        xy[0] = across ? float((x - cx) / scale(y) + cx) : float(x);
                                        xy[1] = across ? float(y) : float((y - cy) / scale(x) + cy);
                                    }
                                }),
                true);
}

} // namespace ks::platform::warps
