#!/usr/bin/env python3
"""Generates the language key table (lang_auto.h, lang_auto.cpp) from the
English language file.

The English file fixes the keys, their order, the built-in texts and the tags
that every key may hold. Usage: codegen_lang.py <lang.strings> <output dir>
"""

import os
import re
import sys

PLURAL_FORMS = ['zero', 'one', 'two', 'few', 'many', 'other']
KEY_BYTES = re.compile(rb'[A-Za-z0-9_#]*')
TAG_NAME = re.compile(rb'[0-9A-`a-z]*')


class GenError(Exception):
    pass


def strip_comments(data):
    """Drops // and /* */ comments outside double-quoted strings."""
    out = bytearray()
    i, n = 0, len(data)
    in_string = False
    while i < n:
        b = data[i:i + 1]
        if in_string:
            out += b
            if b == b'\\' and i + 1 < n:
                out += data[i + 1:i + 2]
                i += 2
                continue
            if b == b'"':
                in_string = False
            i += 1
        elif data.startswith(b'//', i):
            end = data.find(b'\n', i)
            i = n if end < 0 else end
            out += b' '
        elif data.startswith(b'/*', i):
            end = data.find(b'*/', i + 2)
            comment = data[i:n if end < 0 else end]
            out += b' ' + b'\n' * comment.count(b'\n')
            i = n if end < 0 else end + 2
        else:
            if b == b'"':
                in_string = True
            out += b
            i += 1
    return bytes(out)


def parse_pairs(data):
    """Yields (key, value bytes) in file order."""
    data = strip_comments(data)
    pos, n = 0, len(data)

    def skip(p):
        while p < n and data[p] in b' \t\r\n':
            p += 1
        return p

    while True:
        pos = skip(pos)
        if pos >= n:
            return
        if data[pos:pos + 1] != b'"':
            raise GenError('expected a quote before a key name')
        key = KEY_BYTES.match(data, pos + 1).group(0)
        pos += 1 + len(key)
        if data[pos:pos + 1] != b'"':
            raise GenError('expected a quote after key %r' % key)
        pos = skip(pos + 1)
        if data[pos:pos + 1] != b'=':
            raise GenError("'=' expected in key %r" % key)
        pos = skip(pos + 1)
        if data[pos:pos + 1] != b'"':
            raise GenError('expected a string in key %r' % key)
        pos += 1
        value = bytearray()
        while True:
            if pos >= n:
                raise GenError('unexpected end of file in key %r' % key)
            b = data[pos:pos + 1]
            if b == b'"':
                break
            if b == b'\n':
                raise GenError('unexpected end of string in key %r' % key)
            if b == b'\\':
                if pos + 1 >= n:
                    raise GenError('unexpected end of file in key %r' % key)
                escaped = data[pos + 1:pos + 2]
                if escaped in (b'"', b'\\'):
                    value += escaped
                    pos += 2
                    continue
                if escaped == b'n':
                    value += b'\n'
                    pos += 2
                    continue
            value += b
            pos += 1
        pos = skip(pos + 1)
        if data[pos:pos + 1] != b';':
            raise GenError("';' expected in key %r" % key)
        yield key.decode('ascii'), bytes(value)
        pos += 1


def split_tags(value):
    """Splits a value into text segments and tag names."""
    parts = []
    segment_start = pos = 0
    while pos < len(value):
        if value[pos:pos + 1] != b'{':
            pos += 1
            continue
        parts.append(value[segment_start:pos].decode('utf-8'))
        name = TAG_NAME.match(value, pos + 1).group(0)
        end = pos + 1 + len(name)
        if not name or value[end:end + 1] != b'}':
            raise GenError('bad tag in %r' % value)
        parts.append(('tag', name.decode('ascii')))
        pos = segment_start = end + 1
    parts.append(value[segment_start:].decode('utf-8'))
    return parts


def read_table(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data.startswith(b'\xef\xbb\xbf'):
        data = data[3:]
    keys = []       # key names in index order
    values = {}     # key name -> list of parts
    for key, value in parse_pairs(data):
        if not key.startswith('lng_') or not re.fullmatch(r'lng_[A-Za-z0-9_]+(#[a-z]+)?', key):
            raise GenError('bad key name %r' % key)
        if key in values:
            raise GenError('key %r defined twice' % key)
        if '#' in key:
            base, form = key.split('#')
            if form not in PLURAL_FORMS:
                raise GenError('bad plural form in %r' % key)
            if base + '#' + PLURAL_FORMS[0] not in values:
                for each in PLURAL_FORMS:
                    keys.append(base + '#' + each)
                    values[base + '#' + each] = ['']
        else:
            keys.append(key)
        values[key] = split_tags(value)
    tags = []
    allowed = {}
    for key in keys:
        names = [p[1] for p in values[key] if isinstance(p, tuple)]
        if len(set(names)) != len(names):
            raise GenError('repeated tag in %r' % key)
        for name in names:
            if name not in tags:
                tags.append(name)
        allowed[key] = set(names)
    for key in keys:
        if '#' in key:
            base = key.split('#')[0]
            allowed[key] = set().union(
                *(allowed[base + '#' + f] for f in PLURAL_FORMS))
    return keys, values, tags, allowed


def utf16_units(text):
    raw = text.encode('utf-16-le')
    return [int.from_bytes(raw[i:i + 2], 'little') for i in range(0, len(raw), 2)]


def stored_units(parts, tags):
    units = []
    for part in parts:
        if isinstance(part, tuple):
            units += [0x10, 0x20, 0x20 + tags.index(part[1]), 0x10]
        else:
            units += utf16_units(part)
    return units


def enum_name(key):
    return key.replace('#', '__')


def cpp_string(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, 'r', encoding='utf-8') as f:
            if f.read() == text:
                return
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)


def generate(keys, values, tags, allowed, out_dir):
    count = len(keys)
    units = []
    offsets = [0]
    for key in keys:
        units += stored_units(values[key], tags)
        offsets.append(len(units))

    header = ['// Generated from the English language file; do not edit.',
              '#pragma once', '',
              '#include <QtCore/QString>', '',
              'enum LangKey : ushort {']
    header += ['\t%s = %d,' % (enum_name(k), i) for i, k in enumerate(keys)]
    header += ['};', '', 'enum LangTag : ushort {']
    header += ['\tlngtag_%s = %d,' % (t, i) for i, t in enumerate(tags)]
    header += ['};', '', 'namespace Lang {', '',
               'inline constexpr ushort kKeysCount = %d;' % count,
               'inline constexpr ushort kTagsCount = %d;' % len(tags),
               'inline constexpr int kValuesLength = %d;' % len(units), '',
               '// The index of a key name, or kKeysCount. Does not allocate.',
               '[[nodiscard]] ushort GetKeyIndex(QLatin1String name);', '',
               '// The built-in English text of a key, referring to constant data.',
               '[[nodiscard]] QString GetOriginalValue(ushort key);', '',
               '// The index of a tag name, or kTagsCount. Does not allocate.',
               '[[nodiscard]] ushort GetTagIndex(QLatin1String name);', '',
               '// Whether the key may hold the tag.',
               '[[nodiscard]] bool IsTagReplaced(ushort key, ushort tag);', '',
               '} // namespace Lang', '']

    names = sorted(range(count), key=lambda i: keys[i].encode('latin-1'))
    tag_names = sorted(range(len(tags)), key=lambda i: tags[i].encode('latin-1'))
    masks = []
    for key in keys:
        mask = 0
        for name in allowed[key]:
            mask |= 1 << tags.index(name)
        masks.append(mask)

    source = ['// Generated from the English language file; do not edit.',
              '#include "lang_auto.h"', '',
              '#include "base/assertion.h"', '',
              '#include <algorithm>',
              '#include <array>',
              '#include <string_view>', '',
              'namespace Lang {',
              'namespace {', '',
              'struct NameEntry {',
              '\tstd::string_view name;',
              '\tushort index = 0;',
              '};', '',
              'constexpr char16_t kValues[] = {']
    for i in range(0, len(units), 16):
        source.append('\t' + ', '.join('0x%04X' % u for u in units[i:i + 16]) + ',')
    if not units:
        source.append('\t0,')
    source += ['};', '',
               'constexpr int kOffsets[] = {']
    for i in range(0, len(offsets), 16):
        source.append('\t' + ', '.join(str(o) for o in offsets[i:i + 16]) + ',')
    source += ['};', '',
               'constexpr NameEntry kKeyNames[] = {']
    source += ['\t{ %s, %d },' % (cpp_string(keys[i]), i) for i in names]
    source += ['};', '',
               'constexpr NameEntry kTagNames[] = {']
    source += ['\t{ %s, %d },' % (cpp_string(tags[i]), i) for i in tag_names]
    if not tags:
        source.append('\t{ "", 0 },')
    source += ['};', '',
               'constexpr ushort kTagMasks[] = {']
    for i in range(0, len(masks), 16):
        source.append('\t' + ', '.join(str(m) for m in masks[i:i + 16]) + ',')
    source += ['};', '',
               'static_assert(std::size(kOffsets) == kKeysCount + 1);',
               'static_assert(std::size(kTagMasks) == kKeysCount);', '',
               'template <std::size_t Size>',
               'ushort FindName(',
               '\t\tconst NameEntry (&table)[Size],',
               '\t\tQLatin1String name,',
               '\t\tushort missing) {',
               '\tconst auto view = std::string_view(name.data(), std::size_t(name.size()));',
               '\tconst auto i = std::lower_bound(',
               '\t\tstd::begin(table),',
               '\t\tstd::end(table),',
               '\t\tview,',
               '\t\t[](const NameEntry &entry, std::string_view value) {',
               '\t\t\treturn entry.name < value;',
               '\t\t});',
               '\treturn (i != std::end(table) && i->name == view) ? i->index : missing;',
               '}', '',
               '} // namespace', '',
               'ushort GetKeyIndex(QLatin1String name) {',
               '\treturn FindName(kKeyNames, name, kKeysCount);',
               '}', '',
               'QString GetOriginalValue(ushort key) {',
               '\tAssert(key < kKeysCount);',
               '\tconst auto from = kOffsets[key];',
               '\treturn QString::fromRawData(',
               '\t\treinterpret_cast<const QChar*>(kValues + from),',
               '\t\tkOffsets[key + 1] - from);',
               '}', '',
               'ushort GetTagIndex(QLatin1String name) {',
               '\treturn %s;' % ('FindName(kTagNames, name, kTagsCount)' if tags else 'kTagsCount'),
               '}', '',
               'bool IsTagReplaced(ushort key, ushort tag) {',
               '\treturn (key < kKeysCount)',
               '\t\t&& (tag < kTagsCount)',
               '\t\t&& ((kTagMasks[key] >> tag) & 1);',
               '}', '',
               '} // namespace Lang', '']

    os.makedirs(out_dir, exist_ok=True)
    write_if_changed(os.path.join(out_dir, 'lang_auto.h'), '\n'.join(header))
    write_if_changed(os.path.join(out_dir, 'lang_auto.cpp'), '\n'.join(source))


def main():
    if len(sys.argv) != 3:
        print('Usage: codegen_lang.py <lang.strings> <output dir>', file=sys.stderr)
        return 2
    try:
        generate(*read_table(sys.argv[1]), sys.argv[2])
    except (GenError, UnicodeDecodeError) as e:
        print('codegen_lang: %s: %s' % (sys.argv[1], e), file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
