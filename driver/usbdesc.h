// The USB descriptor compiler: a device description (".usb", keyword lines)
// becomes a C source that holds the descriptor tables of every device it
// describes, in the byte layouts a USB host reads (device, configuration,
// interface, endpoint, DFU functional and string descriptors), and one
// `USB_descriptor_table` per device (include/zvusb.h) that points into them.
// korrin runs it on a ".usb" input before the preprocessor; the C file then
// takes the input's place.
//
// The description, one keyword a line (";" or "#" starts a comment line):
//
//   SERIAL=text                      serial text of every device without one
//   DEVICE=name                      name: the C prefix of the device's tables
//     USB=2.0  CLASS=c[,s[,p]]  PACKETSIZE=n  VID=n  PID=n  RELEASE=n
//     MANUFACTURER=text  PRODUCT=text  SERIAL=text
//     CONFIG=text                    a configuration, named by the text
//       POWER=bus|self,mA  WAKEUP=yes|no
//       INTERFACE=text
//         CLASS=c[,s[,p]]
//         ENDPOINT=number            1 to 15
//           DIR=in|out  TYPE=control|iso|bulk|interrupt  PACKETSIZE=n  INTERVAL=n
//         ENDENDPOINT
//         DFU_FUNCTION
//           DETACH|TOLERANT|UPLOAD|DOWNLOAD=yes|no  TIMEOUT=n  TRANSFER=n  VERSION=1.1
//         ENDFUNCTION
//       ENDINTERFACE
//     ENDCONFIG
//   ENDDEVICE
//
// The keyword ends at the first blank or "="; the value runs to the next "="
// (outside double quotes). A text may stand in double quotes, which are
// removed. Keywords and value words are read in any letter case; numbers are
// C integers. Texts are stored as UTF-16 in the string descriptors (UTF-8
// sequences decoded, any other byte taken as one character).
//
// Reports carry the file name and line: 1235 a keyword not valid where it
// stands, 1236 a bad value, 1237 a bad endpoint number, 1427 more items than a
// descriptor's byte can count, 1428 an unterminated string, 1429 a device name
// that is not a C identifier, 1430 a device without a configuration, 1431 a
// device described twice, 1432 a configuration longer than its 16-bit total
// length, 1433 (warning) the input ending inside a block. After any error the
// C file is not written and the input is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct UsbEndpoint {
    uint32_t number = 0;
    uint32_t direction = 0;  // 0x80 in, 0 out
    uint32_t type = 0;       // 0 control, 1 isochronous, 2 bulk, 3 interrupt
    uint32_t packet_size = 0;
    uint32_t interval = 0;
};

// The DFU functional descriptor.
struct UsbDfuFunction {
    uint32_t attributes = 0;  // DETACH 0x08, TOLERANT 0x04, UPLOAD 0x02, DOWNLOAD 0x01
    uint32_t timeout = 0;
    uint32_t transfer = 0;
    uint32_t version = 0;  // major * 256 + minor
};

struct UsbInterface {
    std::vector<UsbEndpoint> endpoints;
    std::vector<UsbDfuFunction> functions;
    uint32_t number = 0;  // counts up across the configurations of the device
    uint32_t cls = 0, subclass = 0, protocol = 0;
    uint32_t name = 0;  // string index, 0 for none
};

struct UsbConfig {
    std::vector<UsbInterface> interfaces;
    uint32_t attributes = 0x80;  // 0x40 self powered, 0x20 remote wakeup
    uint32_t power = 0;          // units of 2 mA
    uint32_t value = 0;          // 1 for the first configuration of the device
    uint32_t name = 0;
    uint32_t offset = 0;  // of its descriptor in the device's data, set while writing
    unsigned line = 0;    // of its CONFIG line

    // Its descriptor and everything after it up to the next configuration.
    uint32_t total_length() const;
};

struct UsbDevice {
    std::string name;
    uint32_t cls = 0, subclass = 0, protocol = 0;
    uint32_t packet_size = 64;
    uint32_t usb_version = 0;
    uint32_t vendor = 0, product_id = 0, release = 0;
    uint32_t manufacturer = 0, product = 0, serial = 0;  // string indices
    std::vector<UsbConfig> configs;
    std::vector<std::string> strings;  // string index i (from 1) is entry i - 1
    unsigned line = 0;                 // of its DEVICE line
};

// The run state of one description.
struct UsbContext {
    const char *path = "";
    unsigned line = 0;
    std::vector<UsbDevice> devices;
    std::string global_serial;
    bool has_global_serial = false;
};

// Reads a whole description held in `text` into ctx.devices (messages
// carry ctx.path and the line). False when an error was reported.
bool usb_read(UsbContext &ctx, std::string_view text);

// The string index of `text` in the device's list (from 1): an equal text's,
// else the text is appended. 0 for the empty text.
uint32_t usb_string_index(UsbContext &ctx, UsbDevice &device, std::string_view text);

// The C source of the devices read; sets the configurations' offsets.
std::string usb_write(UsbContext &ctx);

// The C source made from the description `input`, written to `output`. False
// after message 140 (either file cannot be opened) or any error in the
// description; no output is then left under its name.
bool usb_compile(const char *input, const char *output);
