#!/usr/bin/env python3
# The pixels of an X window, through Xlib alone: saved as a PNG, or one pixel's colour printed.
# Usage: xshot.py WINDOW png FILE | xshot.py WINDOW pixel X Y (prints "R G B").
import ctypes, struct, sys, zlib


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("pad", ctypes.c_long * 32)]


x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
x.XGetImage.restype = ctypes.POINTER(XImage)
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
window = int(sys.argv[1], 0)
attributes = XWindowAttributes()
if not x.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
    sys.exit("no such window")
w, h = attributes.width, attributes.height
image = x.XGetImage(display, window, 0, 0, w, h, 0xFFFFFFFF, 2).contents  # ZPixmap
if image.bits_per_pixel != 32:
    sys.exit("unexpected pixel format")
raw = ctypes.string_at(image.data, image.bytes_per_line * h)


def rgb(px, py):
    i = py * image.bytes_per_line + px * 4
    return raw[i + 2], raw[i + 1], raw[i]  # little-endian BGRX


if sys.argv[2] == "pixel":
    print(*rgb(int(sys.argv[3]), int(sys.argv[4])))
else:
    rows = bytearray()
    for py in range(h):
        line = raw[py * image.bytes_per_line:py * image.bytes_per_line + 4 * w]
        out = bytearray(3 * w)
        out[0::3], out[1::3], out[2::3] = line[2::4], line[1::4], line[0::4]
        rows += b"\0" + out
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(sys.argv[3], "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
