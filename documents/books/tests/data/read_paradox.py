#!/usr/bin/env python3
"""Reads a Paradox data table from the published description of the format
(header counts, field descriptors, chained data blocks) and prints its rows
as JSON: alpha fields as text (Windows-1251), long integers, numbers and
timestamps (milliseconds) as numbers, Null as null. Independent of the
program's reader, for the tests."""
import json
import struct
import sys


def main(path):
    data = open(path, 'rb').read()
    record_size, header_size, file_type, block_kb = struct.unpack_from('<HHBB', data, 0)
    num_records = struct.unpack_from('<I', data, 6)[0]
    first_block = struct.unpack_from('<H', data, 0x0E)[0]
    num_fields = struct.unpack_from('<H', data, 0x21)[0]
    version = data[0x39]
    code_page = struct.unpack_from('<H', data, 0x6A)[0]
    fields = [(data[0x78 + 2 * i], data[0x79 + 2 * i]) for i in range(num_fields)]
    pos = 0x78 + 2 * num_fields + 4 + 4 * num_fields + (261 if version >= 12 else 79)
    names = []
    for _ in range(num_fields):
        end = data.index(b'\0', pos)
        names.append(data[pos:end].decode('cp1251'))
        pos = end + 1
    assert sum(size for _, size in fields) == record_size
    block_size = block_kb * 1024
    rows = []
    block = first_block if num_records else 0
    while block:
        start = header_size + (block - 1) * block_size
        nxt, _prev, added = struct.unpack_from('<HHh', data, start)
        count = added // record_size + 1
        for r in range(count):
            p = start + 6 + r * record_size
            row = []
            for ftype, size in fields:
                raw = data[p:p + size]
                p += size
                if ftype == 0x01:
                    text = raw.split(b'\0', 1)[0]
                    row.append(text.decode('cp1251') if text else None)
                elif raw == bytes(size):
                    row.append(None)
                elif ftype == 0x04:
                    # Big-endian with the sign bit flipped.
                    row.append(struct.unpack('>I', raw)[0] - 0x80000000)
                elif ftype in (0x06, 0x15):
                    b = bytearray(raw)
                    if b[0] & 0x80:
                        b[0] ^= 0x80
                    else:
                        b = bytearray(~x & 0xFF for x in b)
                    row.append(struct.unpack('>d', bytes(b))[0])
                else:
                    row.append('?')
            rows.append(row)
        block = nxt
    assert len(rows) == num_records, (len(rows), num_records)
    json.dump({'fileType': file_type, 'codePage': code_page, 'names': names, 'rows': rows},
              sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main(sys.argv[1])
