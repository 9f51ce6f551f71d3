#include "presentation/display/Edid.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace tp {
namespace {

constexpr int kBlockSize = 128;
constexpr unsigned char kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

Display* connection()
{
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

QByteArray outputEDID(Display* display, RROutput output)
{
    const Atom edidAtom = XInternAtom(display, "EDID", True);
    if (edidAtom == None)
        return {};
    unsigned char* data = nullptr;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    QByteArray block;
    if (XRRGetOutputProperty(display, output, edidAtom, 0, 256, False, False, AnyPropertyType, &type,
                             &format, &count, &remaining, &data)
            == Success
        && data) {
        if (type == XA_INTEGER && format == 8)
            block = QByteArray(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
    }
    return block;
}

// A descriptor text of the base block (monitor name 0xFC, serial 0xFF), trimmed.
QString descriptorText(const unsigned char* edid, unsigned char tag)
{
    for (int offset = 54; offset <= 108; offset += 18) {
        const unsigned char* d = edid + offset;
        if (d[0] == 0 && d[1] == 0 && d[3] == tag)
            return QString::fromLatin1(reinterpret_cast<const char*>(d + 5), 13).section('\n', 0, 0).trimmed();
    }
    return {};
}

}  // namespace

QByteArray readEDIDBlock(DisplayID display)
{
    Display* x = connection();
    if (!x)
        return {};
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x));
    if (!res)
        return {};
    QByteArray block;
    if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, res, RRCrtc(display))) {
        for (int i = 0; i < crtc->noutput && block.isEmpty(); ++i)
            block = outputEDID(x, crtc->outputs[i]);
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(res);
    return block;
}

QString describeEDID(const QByteArray& block)
{
    if (block.size() < kBlockSize)
        return {};
    const auto* e = reinterpret_cast<const unsigned char*>(block.constData());
    for (int i = 0; i < 8; ++i)
        if (e[i] != kHeader[i])
            return {};
    const unsigned vendor = (unsigned(e[8]) << 8) | e[9];
    const QString maker = QString(QChar('@' + ((vendor >> 10) & 31))) + QChar('@' + ((vendor >> 5) & 31))
                          + QChar('@' + (vendor & 31));
    const unsigned product = unsigned(e[10]) | (unsigned(e[11]) << 8);
    const unsigned serial = unsigned(e[12]) | (unsigned(e[13]) << 8) | (unsigned(e[14]) << 16)
                            | (unsigned(e[15]) << 24);
    QStringList lines;
    lines << QStringLiteral("Manufacturer: %1").arg(maker)
          << QStringLiteral("Product Code: %1").arg(product, 4, 16, QLatin1Char('0'))
          << QStringLiteral("Serial Number: %1").arg(serial)
          << QStringLiteral("Manufactured: week %1 of %2").arg(e[16]).arg(1990 + e[17])
          << QStringLiteral("EDID Version: %1.%2").arg(e[18]).arg(e[19])
          << QStringLiteral("Screen Size: %1 x %2 cm").arg(e[21]).arg(e[22]);
    if (const QString name = descriptorText(e, 0xFC); !name.isEmpty())
        lines << QStringLiteral("Monitor Name: %1").arg(name);
    if (const QString text = descriptorText(e, 0xFF); !text.isEmpty())
        lines << QStringLiteral("Monitor Serial: %1").arg(text);
    return lines.join('\n');
}

QString readEDID(DisplayID display)
{
    return describeEDID(readEDIDBlock(display));
}

}  // namespace tp
