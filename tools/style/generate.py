#!/usr/bin/env python3
"""Style module generator.

Reads the declarative module files (*.style), renders their pictures with
the art renderer and writes one C++ header and source per module, plus the
registration unit that registers the modules in their fixed order.

  generate.py module --source-dir DIR --art-dir DIR --renderer EXE
              --out DIR NAME
  generate.py registry --out DIR NAME...

See tools/style/README.md for the file format.
"""

import argparse
import copy
import os
import re
import struct
import subprocess
import sys

KINDS = {
    'px': 'int',
    'int': 'int',
    'align': 'int',
    'elide': 'int',
    'double': 'double',
    'bool': 'bool',
    'colour': 'style::internal::Color',
    'font': 'style::internal::Font',
    'icon': 'style::internal::Icon',
    'image': 'style::internal::Image',
    'size': 'QSize',
    'point': 'QPoint',
    'margins': 'QMargins',
}

FONT_FLAGS = {
    'bold': 0x01,
    'italic': 0x02,
    'underline': 0x04,
    'strikeout': 0x08,
    'semibold': 0x10,
    'monospace': 0x20,
}

# Alignment default: top-left.
ALIGN_DEFAULT = 0x21

# Objects of the engine's basic module that module files may copy.
BASIC_OBJECTS = {
    'fsize': 'px',
    'normalFont': 'font',
    'semiboldFont': 'font',
    'boxFontSize': 'px',
    'boxTextFont': 'font',
    'lineWidth': 'px',
    'transparentPlaceholderSize': 'px',
    'roundRadiusLarge': 'px',
    'roundRadiusSmall': 'px',
}


class StyleError(Exception):
    pass


class Ref:
    """A copy of another module's object, taken when the module starts."""

    def __init__(self, name):
        self.name = name


class Picture:
    def __init__(self, module, name, sizes, source, options, sprite):
        self.module = module
        self.name = name
        self.sizes = sizes          # [(w, h)] for 1x, 2x, 3x
        self.source = source
        self.options = options      # list of "key=value"
        self.sprite = sprite


class StructType:
    def __init__(self, module, name, fields, comment):
        self.module = module
        self.name = name
        self.fields = fields        # [(name, kind, count)]; count 0: single
        self.comment = comment      # comment lines right above the struct


class Module:
    def __init__(self, name):
        self.name = name
        self.requires = []
        self.structs = {}
        self.struct_order = []
        self.pictures = {}
        self.objects = []           # [(name, kind, value)]
        self.object_map = {}


class Loader:
    def __init__(self, source_dir):
        self.source_dir = source_dir
        self.modules = {}

    def load(self, name):
        if name in self.modules:
            return self.modules[name]
        path = os.path.join(self.source_dir, name + '.style')
        if not os.path.exists(path):
            raise StyleError('no module file for "%s"' % name)
        module = Module(name)
        self.modules[name] = module
        Parser(self, module, path).parse()
        return module

    def visible(self, module):
        """The module and every module it requires, nearest first."""
        result = [module]
        for name in module.requires:
            for other in self.visible(self.modules[name]):
                if other not in result:
                    result.append(other)
        return result

    def find_struct(self, module, name):
        for other in self.visible(module):
            if name in other.structs:
                return other.structs[name]
        return None

    def find_object(self, module, name):
        for other in self.visible(module):
            if name in other.object_map:
                return other, other.object_map[name]
        return None, None

    def find_picture(self, module, name):
        for other in self.visible(module):
            if name in other.pictures:
                return other.pictures[name]
        return None


def tokenize(line):
    return re.findall(r'[{}:,]|[^\s{}:,]+', line)


def parse_size(text, where):
    match = re.fullmatch(r'(\d+)x(\d+)', text)
    if not match:
        raise StyleError('%s: bad size "%s"' % (where, text))
    return int(match.group(1)), int(match.group(2))


class Parser:
    def __init__(self, loader, module, path):
        self.loader = loader
        self.module = module
        self.path = path
        self.lines = []
        self.comments = {}          # line number -> the comment block above
        comment = []
        with open(path, encoding='utf-8') as f:
            for number, line in enumerate(f, 1):
                if line.strip().startswith('#'):
                    comment.append(line.strip()[1:].strip())
                    continue
                line = re.sub(r'(^|\s)#.*$', '', line).strip()
                if line:
                    self.lines.append((number, tokenize(line)))
                    self.comments[number] = comment
                comment = []
        self.index = 0
        self.blocks = []

    def where(self, number):
        return '%s:%d' % (os.path.basename(self.path), number)

    def next_line(self):
        if self.index >= len(self.lines):
            raise StyleError('%s: unexpected end of file' % self.path)
        line = self.lines[self.index]
        self.index += 1
        return line

    def parse(self):
        number, tokens = self.next_line()
        if tokens[:1] != ['module'] or len(tokens) != 2 \
                or tokens[1] != self.module.name:
            raise StyleError('%s: expected "module %s"'
                             % (self.where(number), self.module.name))
        while self.index < len(self.lines):
            number, tokens = self.next_line()
            head = tokens[0]
            if head == 'requires':
                for name in tokens[1:]:
                    self.loader.load(name)
                    self.module.requires.append(name)
            elif head == 'struct':
                self.parse_struct(number, tokens)
            elif head in ('picture', 'sprite'):
                self.parse_picture(number, tokens, head == 'sprite')
            else:
                self.parse_object(number, tokens)

    def parse_struct(self, number, tokens):
        if len(tokens) != 3 or tokens[2] != '{':
            raise StyleError('%s: expected "struct Name {"'
                             % self.where(number))
        name = tokens[1]
        struct_number = number
        if self.loader.find_struct(self.module, name):
            raise StyleError('%s: struct %s declared twice'
                             % (self.where(number), name))
        fields = []
        while True:
            number, tokens = self.next_line()
            if tokens == ['}']:
                break
            if len(tokens) < 2:
                raise StyleError('%s: expected "field kind"'
                                 % self.where(number))
            kind_text = tokens[1]
            count = 0
            match = re.fullmatch(r'(\w+)\[(\d+)\]', kind_text)
            if match:
                kind_text, count = match.group(1), int(match.group(2))
            self.check_kind(number, kind_text)
            for field in tokens[:1] + tokens[2:]:
                fields.append((field, kind_text, count))
        struct_type = StructType(self.module.name, name, fields,
                                 self.comments.get(struct_number, []))
        self.module.structs[name] = struct_type
        self.module.struct_order.append(name)

    def check_kind(self, number, kind):
        if kind not in KINDS and not self.loader.find_struct(self.module,
                                                              kind):
            raise StyleError('%s: unknown kind "%s"'
                             % (self.where(number), kind))

    def parse_picture(self, number, tokens, sprite):
        if len(tokens) < 4:
            raise StyleError('%s: expected "%s name WxH file.svg"'
                             % (self.where(number),
                                'sprite' if sprite else 'picture'))
        name = tokens[1]
        count = 2
        while count < len(tokens) and (tokens[count] == ','
                                       or re.fullmatch(r'\d+x\d+',
                                                       tokens[count])):
            count += 1
        sizes = [parse_size(s, self.where(number))
                 for s in tokens[2:count] if s != ',']
        rest = tokens[count:]
        if not rest:
            raise StyleError('%s: missing the art file' % self.where(number))
        if len(sizes) == 1:
            w, h = sizes[0]
            sizes = [(w, h), (2 * w, 2 * h), (3 * w, 3 * h)]
        elif len(sizes) != 3 or sprite:
            raise StyleError('%s: give one size or three sizes'
                             % self.where(number))
        source = rest[0]
        path = os.path.join(self.loader.art_dir, source)
        if not os.path.exists(path):
            raise StyleError('%s: no art file "%s"'
                             % (self.where(number), source))
        for other in self.loader.modules.values():
            if name in other.pictures:
                raise StyleError('%s: picture %s declared twice'
                                 % (self.where(number), name))
        self.module.pictures[name] = Picture(
            self.module.name, name, sizes, source, rest[1:], sprite)

    def parse_object(self, number, tokens):
        if len(tokens) < 2:
            raise StyleError('%s: expected an object' % self.where(number))
        name, kind = tokens[0], tokens[1]
        self.check_kind(number, kind)
        other, _ = self.loader.find_object(self.module, name)
        if other or name in BASIC_OBJECTS:
            raise StyleError('%s: object %s declared twice'
                             % (self.where(number), name))
        value = self.parse_value(number, kind, tokens[2:])
        self.module.objects.append((name, kind, value))
        self.module.object_map[name] = (kind, value)

    # Values.

    def default_value(self, kind):
        if kind in ('px', 'int', 'elide'):
            return 0
        if kind == 'align':
            return ALIGN_DEFAULT
        if kind == 'double':
            return 0.
        if kind == 'bool':
            return False
        if kind in ('colour', 'font', 'icon', 'image'):
            return None
        if kind in ('size', 'point'):
            return (0, 0)
        if kind == 'margins':
            return (0, 0, 0, 0)
        struct_type = self.loader.find_struct(self.module, kind)
        result = {}
        for field, field_kind, count in struct_type.fields:
            if count:
                result[field] = [self.default_value(field_kind)
                                 for _ in range(count)]
            else:
                result[field] = self.default_value(field_kind)
        return result

    def resolve_base(self, number, kind, path):
        parts = path.split('.')
        other, found = self.loader.find_object(self.module, parts[0])
        # A field set earlier in the enclosing block comes first.
        if self.blocks:
            block_kind, block_value = self.blocks[-1]
            block_type = self.loader.find_struct(self.module, block_kind)
            field = [f for f in block_type.fields if f[0] == parts[0]]
            if field and not field[0][2]:
                found = (field[0][1], block_value[parts[0]])
        if not found:
            raise StyleError('%s: unknown object "%s"'
                             % (self.where(number), parts[0]))
        base_kind, value = found
        for part in parts[1:]:
            match = re.fullmatch(r'(\w+)(?:\[(\d+)\])?', part)
            struct_type = self.loader.find_struct(self.module, base_kind)
            if not match or not struct_type:
                raise StyleError('%s: bad path "%s"'
                                 % (self.where(number), path))
            field = [f for f in struct_type.fields if f[0] == match.group(1)]
            if not field:
                raise StyleError('%s: no field "%s" in %s'
                                 % (self.where(number), part, base_kind))
            if bool(field[0][2]) != (match.group(2) is not None):
                raise StyleError('%s: bad index in "%s"'
                                 % (self.where(number), path))
            base_kind = field[0][1]
            value = value[match.group(1)]
            if match.group(2) is not None:
                value = value[int(match.group(2))]
        if base_kind != kind:
            raise StyleError('%s: "%s" is %s, not %s'
                             % (self.where(number), path, base_kind, kind))
        return copy.deepcopy(value)

    def parse_value(self, number, kind, tokens):
        struct_type = self.loader.find_struct(self.module, kind)
        if struct_type:
            return self.parse_struct_value(number, kind, tokens, None)
        return self.parse_plain(number, kind, tokens)

    def parse_struct_value(self, number, kind, tokens, current):
        """`: base`, `: base {`, `{` or `= object` (a copy at start)."""
        if tokens[:1] == ['=']:
            raise StyleError('%s: struct copies use ": base"'
                             % self.where(number))
        value = current if current is not None else self.default_value(kind)
        if tokens[:1] == [':']:
            if len(tokens) < 2:
                raise StyleError('%s: expected a base' % self.where(number))
            value = self.resolve_base(number, kind, tokens[1])
            tokens = tokens[2:]
        if tokens == ['{']:
            self.parse_block(kind, value)
        elif tokens:
            raise StyleError('%s: unexpected "%s"'
                             % (self.where(number), ' '.join(tokens)))
        return value

    def parse_block(self, kind, value):
        self.blocks.append((kind, value))
        self.parse_fields(kind, value)
        self.blocks.pop()

    def parse_fields(self, kind, value):
        struct_type = self.loader.find_struct(self.module, kind)
        fields = {f[0]: f for f in struct_type.fields}
        while True:
            number, tokens = self.next_line()
            if tokens == ['}']:
                return
            match = re.fullmatch(r'(\w+)(?:\[(\d+)\])?', tokens[0])
            if not match or match.group(1) not in fields:
                raise StyleError('%s: no field "%s" in %s'
                                 % (self.where(number), tokens[0], kind))
            field, field_kind, count = fields[match.group(1)]
            index = match.group(2)
            if (index is None) != (count == 0) \
                    or (index is not None and int(index) >= count):
                raise StyleError('%s: bad index of "%s"'
                                 % (self.where(number), tokens[0]))
            current = value[field]
            if index is not None:
                current = current[int(index)]
            if self.loader.find_struct(self.module, field_kind):
                result = self.parse_struct_value(
                    number, field_kind, tokens[1:], current)
            else:
                result = self.parse_plain(number, field_kind, tokens[1:])
            if index is not None:
                value[field][int(index)] = result
            else:
                value[field] = result

    def numbers(self, number, tokens, count, kind):
        if len(tokens) != count:
            raise StyleError('%s: %s takes %d numbers'
                             % (self.where(number), kind, count))
        try:
            return tuple(int(t) for t in tokens)
        except ValueError:
            raise StyleError('%s: bad %s "%s"'
                             % (self.where(number), kind, ' '.join(tokens)))

    def parse_plain(self, number, kind, tokens):
        if not tokens:
            raise StyleError('%s: missing value' % self.where(number))
        if tokens[0] == '=':
            # A copy of another module's object, read when the module starts.
            name = ' '.join(tokens[1:])
            other, found = self.loader.find_object(self.module, name)
            if found and found[0] == kind:
                # Objects of the same module are written out as literals.
                if other is self.module:
                    return copy.deepcopy(found[1])
                return Ref(name)
            if BASIC_OBJECTS.get(name) == kind:
                return Ref(name)
            raise StyleError('%s: no %s object "%s" to copy'
                             % (self.where(number), kind, name))
        if kind in ('px', 'int', 'align', 'elide'):
            return self.numbers(number, tokens, 1, kind)[0]
        if kind == 'double':
            return float(tokens[0])
        if kind == 'bool':
            if tokens not in (['true'], ['false']):
                raise StyleError('%s: bad bool' % self.where(number))
            return tokens[0] == 'true'
        if kind in ('size', 'point'):
            return self.numbers(number, tokens, 2, kind)
        if kind == 'margins':
            if len(tokens) == 1:
                return self.numbers(number, tokens, 1, kind) * 4
            return self.numbers(number, tokens, 4, kind)
        if kind in ('colour', 'font') and tokens == ['none']:
            return None
        if kind == 'colour':
            if len(tokens) != 1:
                raise StyleError('%s: bad colour' % self.where(number))
            return tokens[0]
        if kind == 'font':
            size = self.numbers(number, tokens[:1], 1, kind)[0]
            flags = 0
            for flag in tokens[1:]:
                if flag not in FONT_FLAGS:
                    raise StyleError('%s: unknown font flag "%s"'
                                     % (self.where(number), flag))
                flags |= FONT_FLAGS[flag]
            return ('font', size, flags)
        if kind == 'image':
            if tokens == ['none']:
                return None
            picture = self.loader.find_picture(self.module, tokens[0])
            if len(tokens) != 1 or not picture or picture.sprite:
                raise StyleError('%s: unknown picture "%s"'
                                 % (self.where(number), ' '.join(tokens)))
            return ('image', picture)
        if kind == 'icon':
            if tokens == ['none']:
                return None
            return ('icon', self.parse_icon(number, tokens))
        raise StyleError('%s: cannot write a %s here'
                         % (self.where(number), kind))

    def parse_icon(self, number, tokens):
        parts = []
        for part in ' '.join(tokens).split(','):
            words = part.split()
            offset = (0, 0)
            if len(words) == 5 and words[2] == 'at':
                offset = self.numbers(number, words[3:], 2, 'offset')
                words = words[:2]
            if len(words) == 3 and words[0] == 'rect':
                parts.append(('rect', parse_size(words[1], self.where(number)),
                              words[2], offset))
                continue
            picture = self.loader.find_picture(self.module, words[0]) \
                if words else None
            if len(words) != 2 or not picture or not picture.sprite:
                raise StyleError('%s: bad icon part "%s"'
                                 % (self.where(number), part.strip()))
            parts.append(('sprite', picture, words[1], offset))
        return parts


# Emission.

def px_name(value):
    return 'px%d' % value if value >= 0 else 'pxm%d' % -value


class Emitter:
    def __init__(self, loader, module):
        self.loader = loader
        self.module = module
        self.px = set()
        self.pictures = {}          # name -> Picture, in first-use order
        self.rects = {}             # (w, h) -> mask variable

    def scaled(self, value):
        self.px.add(value)
        return px_name(value)

    def cpp_type(self, kind):
        if kind in KINDS:
            return KINDS[kind]
        return 'style::' + kind

    def field_type(self, kind, count):
        if count:
            return 'std::array<%s, %d>' % (self.cpp_type(kind), count)
        return self.cpp_type(kind)

    def value(self, kind, value, indent):
        if isinstance(value, Ref):
            return 'st::' + value.name
        if kind == 'px':
            return self.scaled(value)
        if kind in ('int', 'align', 'elide'):
            return str(value)
        if kind == 'double':
            return repr(value)
        if kind == 'bool':
            return 'true' if value else 'false'
        if kind == 'colour':
            return 'st::%s' % value if value else 'style::internal::Color()'
        if kind in ('size', 'point'):
            return '%s(%s, %s)' % (KINDS[kind], self.scaled(value[0]),
                                   self.scaled(value[1]))
        if kind == 'margins':
            return 'QMargins(%s)' % ', '.join(self.scaled(v) for v in value)
        if kind == 'font':
            if value is None:
                return 'style::internal::Font()'
            return 'style::internal::Font(%s, 0x%02X, 0)' % (
                self.scaled(value[1]), value[2])
        if kind == 'image':
            if value is None:
                return 'style::internal::Image()'
            picture = value[1]
            self.pictures.setdefault(picture.name, picture)
            masks = ', '.join('&imageMask_%s_%dx' % (picture.name, f)
                              for f in (1, 2, 3))
            return ('style::internal::Image(std::in_place, '
                    'style::internal::MonoImage(%s, QPoint(%s, %s)))'
                    % (masks, self.scaled(0), self.scaled(0)))
        if kind == 'icon':
            if value is None:
                return 'style::internal::Icon()'
            parts = []
            for part in value[1]:
                if part[0] == 'rect':
                    mask = self.rects.setdefault(
                        part[1], 'iconMask_rect_%dx%d' % part[1])
                else:
                    self.pictures.setdefault(part[1].name, part[1])
                    mask = 'iconMask_%s' % part[1].name
                parts.append('style::internal::MonoIcon(&%s, st::%s, '
                             'QPoint(%s, %s))' % (
                                 mask, part[2], self.scaled(part[3][0]),
                                 self.scaled(part[3][1])))
            inner = (',\n' + '\t' * (indent + 1)).join(parts)
            return 'style::internal::Icon(std::in_place,\n%s%s)' % (
                '\t' * (indent + 1), inner)
        struct_type = self.loader.find_struct(self.module, kind)
        lines = []
        for field, field_kind, count in struct_type.fields:
            if count:
                items = [self.value(field_kind, v, indent + 2)
                         for v in value[field]]
                text = '%s{\n%s%s,\n%s}' % (
                    self.field_type(field_kind, count),
                    '\t' * (indent + 2),
                    (',\n' + '\t' * (indent + 2)).join(items),
                    '\t' * (indent + 1))
            else:
                text = self.value(field_kind, value[field], indent + 1)
            lines.append('%s.%s = %s,' % ('\t' * (indent + 1), field, text))
        return 'style::%s{\n%s\n%s}' % (kind, '\n'.join(lines),
                                        '\t' * indent)

    def struct_owns(self, kind):
        if kind in ('icon', 'image'):
            return True
        struct_type = self.loader.find_struct(self.module, kind)
        return bool(struct_type) and any(
            self.struct_owns(f[1]) for f in struct_type.fields)

    # Files.

    def header(self):
        module = self.module
        out = ['// Generated from %s.style; do not edit.' % module.name,
               '#pragma once', '',
               '#include "ui/style/style_basic.h"',
               '#include "ui/style/style_core_font.h"',
               '#include "ui/style/style_core_icon.h"',
               '#include "ui/style/style_core_image.h"',
               '#include "ui/style/style_palette.h"']
        for name in module.requires:
            out.append('#include "styles/style_%s.h"' % name)
        out += ['', '#include <QtCore/QMargins>', '#include <QtCore/QPoint>',
                '#include <QtCore/QSize>', '', '#include <array>', '',
                'namespace style {', '']
        for name in module.struct_order:
            struct_type = module.structs[name]
            out += ['// ' + line if line else '//'
                    for line in struct_type.comment]
            out.append('struct %s {' % name)
            for field, kind, count in struct_type.fields:
                default = ' = %d' % ALIGN_DEFAULT if kind == 'align' else \
                    (' = 0' if KINDS.get(kind) in ('int', 'double') else
                     (' = false' if kind == 'bool' else ''))
                if count:
                    default = ''
                out.append('\t%s %s%s;' % (self.field_type(kind, count),
                                           field, default))
            out += ['};', '']
        out += ['namespace internal {', '',
                'void init_style_%s(int scale);' % module.name, '',
                '} // namespace internal', '} // namespace style', '',
                'namespace st {', '']
        for name, kind, _ in module.objects:
            out.append('extern const %s &%s;' % (self.cpp_type(kind), name))
        out += ['', '} // namespace st', '']
        return '\n'.join(out)

    def source(self, art_out):
        module = self.module
        fills = []
        for name, kind, value in module.objects:
            fills.append('\t_%s = %s;' % (name, self.value(kind, value, 1)))
        px_values = sorted(self.px)
        out = ['// Generated from %s.style; do not edit.' % module.name,
               '#include "styles/style_%s.h"' % module.name, '',
               '#include "style_generated.h"', '',
               '#include "base/assertion.h"', '',
               '#include <utility>', '',
               'namespace {', '']
        out.append('bool Started = false;')
        out.append('')
        out.append('// The design values of the module, scaled once on start.')
        for value in px_values:
            out.append('int %s = %d;' % (px_name(value), value))
        out.append('')
        out += self.masks(art_out)
        out.append('')
        for name, kind, _ in module.objects:
            out.append('%s _%s;' % (self.cpp_type(kind), name))
        out += ['',
                'class Module_style_%s final : public style::internal::'
                'ModuleBase {' % module.name,
                'public:',
                '\tvoid start(int scale) override {',
                '\t\tstyle::internal::init_style_%s(scale);' % module.name,
                '\t}', '', '};', '',
                '} // namespace', '', 'namespace st {', '']
        for name, kind, _ in module.objects:
            out.append('const %s &%s = _%s;' % (self.cpp_type(kind), name,
                                                name))
        out += ['', '} // namespace st', '',
                'namespace style::internal {', '',
                'ModuleBase &module_style_%s() {' % module.name,
                '\tstatic auto result = Module_style_%s();' % module.name,
                '\treturn result;', '}', '',
                'void init_style_%s(int scale) {' % module.name,
                '\tAssert(GeneratedModulesRegistered);',
                '\tif (!MarkModuleStarted(Started)) {',
                '\t\treturn;',
                '\t}',
                '\tinit_style_basic(scale);']
        for name in module.requires:
            out.append('\tinit_style_%s(scale);' % name)
        out += ['',
                '\tfor (const auto value : {\n\t\t\t%s }) {' % ',\n\t\t\t'.join(
                    '&' + px_name(v) for v in px_values),
                '\t\t*value = ConvertScale(*value, scale);', '\t}', '']
        out += fills
        out += ['}', '']
        out += self.picture_table()
        out += ['} // namespace style::internal', '']
        return '\n'.join(out)

    def png_path(self, art_out, picture, factor):
        suffix = 'sprite' if picture.sprite else '%dx' % factor
        return os.path.join(art_out, '%s_%s.png' % (picture.name, suffix))

    def masks(self, art_out):
        out = []
        for (w, h), variable in sorted(self.rects.items()):
            data = b'GENERATE:SIZE:' + struct.pack('>ii', w, h)
            out.append('const uchar %s_data[] = { %s };' % (
                variable, ', '.join('0x%02X' % b for b in data)))
            out.append('const style::internal::IconMask %s = { %s_data, %d };'
                       % (variable, variable, len(data)))
        for picture in self.pictures.values():
            factors = (0,) if picture.sprite else (1, 2, 3)
            for factor in factors:
                with open(self.png_path(art_out, picture, factor), 'rb') as f:
                    data = f.read()
                if picture.sprite:
                    variable = 'iconMask_%s' % picture.name
                    mask_type = 'IconMask'
                else:
                    variable = 'imageMask_%s_%dx' % (picture.name, factor)
                    mask_type = 'ImageMask'
                rows = [', '.join('0x%02X' % b for b in data[i:i + 16])
                        for i in range(0, len(data), 16)]
                out.append('const uchar %s_data[] = {\n\t%s };' % (
                    variable, ',\n\t'.join(rows)))
                out.append('const style::internal::%s %s = { %s_data, %d };'
                           % (mask_type, variable, variable, len(data)))
        return out

    def picture_table(self):
        rows = []
        for picture in self.pictures.values():
            if picture.sprite:
                w, h = picture.sizes[0]
                rows.append('\t{ "%s", true, iconMask_%s.data, '
                            'iconMask_%s.size, QSize(%d, %d) },'
                            % (picture.name, picture.name, picture.name,
                               3 * w, 5 * h))
                continue
            for factor, (w, h) in zip((1, 2, 3), picture.sizes):
                variable = 'imageMask_%s_%dx' % (picture.name, factor)
                rows.append('\t{ "%s@%dx", false, %s.data, %s.size, '
                            'QSize(%d, %d) },' % (picture.name, factor,
                                                  variable, variable, w, h))
        out = ['const std::vector<PictureMask> &pictures_style_%s() {'
               % self.module.name,
               '\tstatic const auto result = std::vector<PictureMask>{']
        out += ['\t' + row for row in rows]
        out += ['\t};', '\treturn result;', '}', '']
        return out

    def manifest(self, art_out):
        lines = []
        for picture in self.pictures.values():
            source = os.path.join(self.loader.art_dir, picture.source)
            if picture.sprite:
                w, h = picture.sizes[0]
                lines.append(' '.join(['sprite', self.png_path(
                    art_out, picture, 0), source, str(w), str(h)]
                    + picture.options))
                continue
            for factor, (w, h) in zip((1, 2, 3), picture.sizes):
                lines.append(' '.join(['image', self.png_path(
                    art_out, picture, factor), source, str(w), str(h)]
                    + picture.options))
        return '\n'.join(lines) + '\n'


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def generate_module(args):
    loader = Loader(args.source_dir)
    loader.art_dir = args.art_dir
    module = loader.load(args.name)
    emitter = Emitter(loader, module)
    header = emitter.header()
    # Emitting the values once collects the pictures and scaled values.
    for name, kind, value in module.objects:
        emitter.value(kind, value, 1)
    art_out = os.path.join(args.out, 'art', module.name)
    os.makedirs(art_out, exist_ok=True)
    os.makedirs(os.path.join(args.out, 'styles'), exist_ok=True)
    manifest = os.path.join(art_out, 'manifest.txt')
    with open(manifest, 'w', encoding='utf-8') as f:
        f.write(emitter.manifest(art_out))
    subprocess.run([args.renderer, manifest], check=True)
    source = emitter.source(art_out)
    write_if_changed(os.path.join(args.out, 'styles',
                                  'style_%s.h' % module.name), header)
    write_if_changed(os.path.join(args.out, 'styles',
                                  'style_%s.cpp' % module.name), source)


def generate_registry(args):
    out = ['// Generated; do not edit.',
           '#include "style_generated.h"', '',
           '#include "ui/style/style_core.h"', '',
           'namespace style::internal {', '']
    for name in args.names:
        out.append('ModuleBase &module_style_%s();' % name)
        out.append('const std::vector<PictureMask> &pictures_style_%s();'
                   % name)
    out += ['', 'namespace {', '',
            '// Registers the generated modules in their fixed order.',
            'bool Register() {']
    for name in args.names:
        out.append('\tregisterModule(&module_style_%s());' % name)
    out += ['\treturn true;', '}', '',
            '} // namespace', '',
            'extern const bool GeneratedModulesRegistered;',
            'const bool GeneratedModulesRegistered = Register();', '',
            'std::vector<ModulePictures> GeneratedPictures() {',
            '\treturn {']
    for name in args.names:
        out.append('\t\t{ "%s", &pictures_style_%s() },' % (name, name))
    out += ['\t};', '}', '', '} // namespace style::internal', '']
    os.makedirs(args.out, exist_ok=True)
    write_if_changed(os.path.join(args.out, 'style_modules.cpp'),
                     '\n'.join(out))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest='command', required=True)
    module = sub.add_parser('module')
    module.add_argument('--source-dir', required=True)
    module.add_argument('--art-dir', required=True)
    module.add_argument('--renderer', required=True)
    module.add_argument('--out', required=True)
    module.add_argument('name')
    registry = sub.add_parser('registry')
    registry.add_argument('--out', required=True)
    registry.add_argument('names', nargs='+')
    args = parser.parse_args()
    try:
        if args.command == 'module':
            generate_module(args)
        else:
            generate_registry(args)
    except StyleError as e:
        print('style error: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
