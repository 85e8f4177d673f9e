"""Pictures of the virtual screen: Xvfb keeps its frame buffer in an XWD file
(-fbdir); a Picture is one copy of it, as 32-bit pixels (B, G, R, unused)."""
import struct
import zlib


class Picture:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels  # bytes, 4 per pixel

    @classmethod
    def from_xwd(cls, data):
        header_size, version = struct.unpack_from(">II", data, 0)
        if version != 7:
            raise ValueError(f"XWD version {version}")
        fields = struct.unpack_from(">25I", data, 0)
        width, height = fields[4], fields[5]
        bits_per_pixel, bytes_per_line, ncolors = fields[11], fields[12], fields[19]
        if bits_per_pixel != 32 or bytes_per_line != width * 4:
            raise ValueError(f"frame buffer of {bits_per_pixel} bits per pixel, {bytes_per_line} bytes a line")
        start = header_size + 12 * ncolors
        return cls(width, height, bytes(data[start:start + bytes_per_line * height]))

    def crop(self, left, top, width, height):
        rows = [self.pixels[(y * self.width + left) * 4:(y * self.width + left + width) * 4]
                for y in range(top, top + height)]
        return Picture(width, height, b"".join(rows))

    def row(self, y):
        return self.pixels[y * self.width * 4:(y + 1) * self.width * 4]

    def distinct_colours(self, rows=40, step=16):
        """How many colours a sample of the picture holds (a few rows, every
        step-th pixel of them): about 1 for a blank screen."""
        seen = set()
        for k in range(rows):
            line = self.row(k * self.height // rows)
            seen.update(line[i:i + 3] for i in range(0, len(line), 4 * step))
        return len(seen)

    def changed_rows(self, other):
        """The fraction of pixel rows that differ from other's."""
        if (self.width, self.height) != (other.width, other.height):
            return 1.0
        changed = sum(1 for y in range(self.height) if self.row(y) != other.row(y))
        return changed / self.height

    def save_png(self, path):
        rgb = bytearray(self.width * self.height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = self.pixels[2::4], self.pixels[1::4], self.pixels[0::4]
        line = self.width * 3
        raw = b"".join(b"\0" + bytes(rgb[y * line:(y + 1) * line]) for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            out.write(chunk(b"IEND", b""))
