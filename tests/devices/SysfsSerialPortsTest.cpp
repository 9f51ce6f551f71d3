/*
 * Runs the serial port scan on a sysfs tree built in a temporary directory and checks what it
 * finds. The tests lay out terminals whose device links lead into devices/, give the scan that
 * root, and read the result either straight from listPorts() or through GetSerialDevicesList()
 * with the scan set as provider. The provider is a plain pointer shared beyond the test, so a test
 * that sets it puts it back to null while its scan still exists. The tree's directory goes away
 * with the tree, so the tree has to outlive the scan.
 */
#include "devices/serial/SysfsSerialPorts_p.h"

#include "devices/serial/SerialPorts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tp {
namespace {

// A small sysfs tree: terminals under class/tty, USB devices under devices/ with their texts.
class SysfsTree {
public:
    SysfsTree() { EXPECT_TRUE(dir.isValid()); }

    QString root() const { return dir.path(); }

    // Creates the missing parent folders first, since opening a file for writing does not. The
    // text ends in a newline, as sysfs attributes do, so the expected names also show that the
    // scan strips it. A failed ASSERT in a helper leaves only the helper, not the test that called
    // it.
    void write(const QString& relative, const QByteArray& text)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text + "\n");
    }

    // A terminal whose device is the given folder of devices/.
    void terminal(const QString& name, const QString& deviceFolder)
    {
        // Both folders must exist before the link is made: one holds the link, the other is its
        // target and would otherwise leave it dangling.
        QDir().mkpath(dir.filePath("class/tty/" + name));
        QDir().mkpath(dir.filePath("devices/" + deviceFolder));
        // The target comes first, the link's own path second. Linking over an existing name fails,
        // so a terminal name can be used once per tree.
        ASSERT_TRUE(QFile::link(dir.filePath("devices/" + deviceFolder), dir.filePath("class/tty/" + name + "/device")));
    }

    // A built-in port; type 0 means no UART is behind it.
    void builtIn(const QString& name, int type)
    {
        terminal(name, "platform/serial8250/tty/" + name);
        write("class/tty/" + name + "/type", QByteArray::number(type));
    }

    void usbDevice(const QString& folder, const QByteArray& product, const QByteArray& manufacturer)
    {
        // Written even when both texts are empty, so the folder still looks like a USB device. An
        // empty text leaves its file out altogether instead of writing an empty one.
        write("devices/" + folder + "/idVendor", "0403");
        if (!product.isEmpty())
            write("devices/" + folder + "/product", product);
        if (!manufacturer.isEmpty())
            write("devices/" + folder + "/manufacturer", manufacturer);
    }

private:
    QTemporaryDir dir;
};

TEST(SysfsSerialPorts, ListsUsbAndBuiltInPortsWithTheirTextsInNaturalOrder)
{
    SysfsTree tree;
    // The root hub has texts too; the adaptor's own come first.
    tree.usbDevice("pci0/usb1", "xHCI Host Controller", "Linux");
    // The terminal's folder lies two levels below this device and three below the hub, so the
    // nearer texts have to win on the way up.
    tree.usbDevice("pci0/usb1/1-1", "FT232R USB UART", "FTDI");
    tree.terminal("ttyUSB0", "pci0/usb1/1-1/1-1:1.0/ttyUSB0");
    // A USB modem without texts of its own.
    tree.usbDevice("pci0/usb1/1-2", "", "");
    // The hub above has texts, yet the expected product is the port's own name and the vendor is
    // unknown: the search must stop at the first USB device, even one without texts.
    tree.terminal("ttyACM0", "pci0/usb1/1-2/1-2:1.0");
    // Added before ttyS0 and ttyS2 because plain text order would also put ttyS10 ahead of ttyS2;
    // by number it comes after.
    tree.builtIn("ttyS10", 4);
    tree.builtIn("ttyS0", 4);
    tree.builtIn("ttyS1", 0);
    tree.builtIn("ttyS2", 4);
    // These two have device links as well, but neither is expected: one is only tty and a number,
    // the other has a letter where the number belongs.
    tree.terminal("tty0", "virtual/tty/tty0");
    tree.terminal("ttyUSBx", "virtual/tty/ttyUSBx");

    std::vector<SerialPortDescription> ports;
    ASSERT_TRUE(SysfsSerialPorts(tree.root(), "/dev").listPorts(ports));

    const struct {
        const char* path;
        const char* name;
        const char* baseName;
        const char* product;
        const char* vendor;
    } expected[] = {
        {"/dev/ttyACM0", "ttyACM0", "ttyACM", "ttyACM0", "Unknown Vendor"},
        {"/dev/ttyS0", "ttyS0", "ttyS", "ttyS0", "Unknown Vendor"},
        {"/dev/ttyS2", "ttyS2", "ttyS", "ttyS2", "Unknown Vendor"},
        {"/dev/ttyS10", "ttyS10", "ttyS", "ttyS10", "Unknown Vendor"},
        {"/dev/ttyUSB0", "ttyUSB0", "ttyUSB", "FT232R USB UART", "FTDI"},
    };
    // Has to stop the test on a mismatch, because the loop below uses the index of ports on
    // expected too.
    ASSERT_EQ(ports.size(), std::size(expected));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(ports[i].path, expected[i].path);
        EXPECT_EQ(ports[i].name, expected[i].name);
        EXPECT_EQ(ports[i].baseName, expected[i].baseName);
        EXPECT_EQ(ports[i].productName, expected[i].product);
        EXPECT_EQ(ports[i].vendorName, expected[i].vendor);
    }
}

TEST(SysfsSerialPorts, TheDeviceListCarriesThePortsInPortOrder)
{
    SysfsTree tree;
    tree.usbDevice("usb1/1-1", "USB-Serial Controller", "Prolific Technology Inc.");
    tree.terminal("ttyUSB1", "usb1/1-1/1-1:1.0/ttyUSB1");
    tree.builtIn("ttyS0", 4);
    const SysfsSerialPorts scan(tree.root(), "/dev");
    setSerialPortProvider(&scan);
    const Array list = GetSerialDevicesList();
    // Reset before the assertions, so that a failing one cannot leave the provider pointing at a
    // scan that is gone.
    setSerialPortProvider(nullptr);

    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0).toDictionary(), (Dictionary{{"Path", "/dev/ttyS0"},
                                                     {"Name", "ttyS0"},
                                                     {"BaseName", "ttyS"},
                                                     {"ProductName", "ttyS0"},
                                                     {"VendorName", "Unknown Vendor"}}));
    EXPECT_EQ(list.at(1).toDictionary(), (Dictionary{{"Path", "/dev/ttyUSB1"},
                                                     {"Name", "ttyUSB1"},
                                                     {"BaseName", "ttyUSB"},
                                                     {"ProductName", "USB-Serial Controller"},
                                                     {"VendorName", "Prolific Technology Inc."}}));
}

TEST(SysfsSerialPorts, AMissingTreeListsNothing)
{
    const SysfsSerialPorts scan("/nonexistent/sysfs", "/dev");
    std::vector<SerialPortDescription> ports;
    EXPECT_FALSE(scan.listPorts(ports));

    setSerialPortProvider(&scan);
    testing::internal::CaptureStdout();
    const Array list = GetSerialDevicesList();
    const std::string printed = testing::internal::GetCapturedStdout();
    setSerialPortProvider(nullptr);
    EXPECT_TRUE(list.isEmpty());
    // The 2 is ENOENT, so the system error of the failed scan has to survive until the message is
    // printed.
    EXPECT_EQ(printed, "Error listing serial ports - No such file or directory(2).\n");
}

}  // namespace
}  // namespace tp
