/*
 * Turns raw return addresses into names of the program's own functions. Capturing stores the
 * addresses alone; naming looks them up in a table built once per process from the loaded segments
 * and the executable's ELF symbols, then demangles each name, strips its signature and drops those
 * that belong to Qt, the standard library or the trace itself. On platforms other than Linux with
 * glibc a capture holds no frames, so the list of names is empty.
 */
#include "core/proc/CallStack.h"

#if defined(__linux__) && defined(__GLIBC__)
#define VEMORA_CALL_STACK 1
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <execinfo.h>
#include <link.h>
#endif

namespace {

#ifdef VEMORA_CALL_STACK
// Frames are recorded from the innermost outwards, so a deeper stack loses its outermost callers.
constexpr int MaxFrames = 64;

struct Symbol
{
    quintptr start, size;
    QByteArray name;
};

// The function symbols of the running program file. Our code is linked statically into it, so a frame
// inside one of its executable segments is a frame of ours (or of a template instantiated by us).
struct ProgramSymbols
{
    // Symbol values are link-time addresses; adding this gives the run-time ones.
    quintptr loadBias = 0;
    std::vector<std::pair<quintptr, quintptr>> code; // executable segments, run-time addresses
    std::vector<Symbol> functions;                   // by start relative to the load bias

    bool contains(quintptr address) const
    {
        return std::any_of(code.cbegin(), code.cend(),
                           [&](const auto& seg) { return address >= seg.first && address < seg.second; });
    }

    // Finds the last function starting at or before the address, then checks its end. With
    // functions at 0x100 (size 0x20) and 0x200, a relative address of 0x110 yields the first,
    // while 0x150 lies in the gap and yields an empty name.
    QByteArray functionAt(quintptr address) const
    {
        const quintptr rel = address - loadBias;
        auto it = std::upper_bound(functions.cbegin(), functions.cend(), rel,
                                   [](quintptr a, const Symbol& s) { return a < s.start; });
        if (it == functions.cbegin())
            return QByteArray();
        --it;
        return rel < it->start + it->size ? it->name : QByteArray();
    }
};

// Leaves the table without functions when the file can't be opened, mapped or recognised, and
// lookups then find no names. Offsets are compared with the file size first, since reading beyond
// the mapping could crash.
void readSymbols(ProgramSymbols& table)
{
    QFile file(QStringLiteral("/proc/self/exe"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const quint64 size = quint64(file.size());
    const uchar* base = file.map(0, qint64(size));
    if (!base || size < sizeof(ElfW(Ehdr)))
        return;
    const auto* eh = reinterpret_cast<const ElfW(Ehdr)*>(base);
    if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_shentsize != sizeof(ElfW(Shdr)) ||
        eh->e_shoff + quint64(eh->e_shnum) * sizeof(ElfW(Shdr)) > size)
        return;
    const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(base + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
        const ElfW(Shdr)& symtab = sections[i];
        if (symtab.sh_type != SHT_SYMTAB || symtab.sh_link >= eh->e_shnum)
            continue;
        const ElfW(Shdr)& strtab = sections[symtab.sh_link];
        if (symtab.sh_offset + symtab.sh_size > size || strtab.sh_offset + strtab.sh_size > size)
            continue;
        const auto* syms = reinterpret_cast<const ElfW(Sym)*>(base + symtab.sh_offset);
        const char* strings = reinterpret_cast<const char*>(base + strtab.sh_offset);
        for (quint64 k = 0; k < symtab.sh_size / sizeof(ElfW(Sym)); ++k) {
            const ElfW(Sym)& s = syms[k];
            // Undefined symbols carry value 0, and a function of size 0 could match no address.
            if (ELF64_ST_TYPE(s.st_info) != STT_FUNC || !s.st_value || !s.st_size ||
                s.st_name >= strtab.sh_size)
                continue;
            const char* name = strings + s.st_name;
            // The name is copied because the mapping ends with the QFile; its length is bounded by
            // the end of the string table.
            table.functions.push_back({quintptr(s.st_value), quintptr(s.st_size),
                                       QByteArray(name, int(qstrnlen(name, strtab.sh_size - s.st_name)))});
        }
    }
    std::sort(table.functions.begin(), table.functions.end(),
              [](const Symbol& a, const Symbol& b) { return a.start < b.start; });
}

// The first call builds the table while other threads wait; later calls reuse it.
const ProgramSymbols& programSymbols()
{
    static const ProgramSymbols table = [] {
        ProgramSymbols t;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) -> int {
                auto* t = static_cast<ProgramSymbols*>(data);
                t->loadBias = info->dlpi_addr;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                    if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X))
                        t->code.emplace_back(info->dlpi_addr + ph.p_vaddr,
                                             info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
                }
                return 1; // the first object listed is the program itself
            },
            &t);
        readSymbols(t);
        return t;
    }();
    return table;
}

// A name that does not demangle, such as the C symbol main, is returned unchanged. The demangler
// allocates its result with malloc, hence the free.
QString demangled(const QByteArray& name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name.constData(), nullptr, nullptr, &status);
    const QString result = status == 0 && text ? QString::fromUtf8(text) : QString::fromUtf8(name);
    std::free(text);
    return result;
}

// Qt's and the standard library's templates are instantiated inside our file, and moc's glue and the
// trace's own machinery are no procedures of the program.
bool isOwnProcedure(const QString& name)
{
    static const char* const foreign[] = {
        "std::",       "__gnu_cxx::",    "QtPrivate::", "QtMetaTypePrivate::",
        "CallStack::", "ProgramError::", "_start",      "__libc"};
    for (const char* prefix : foreign)
        if (name.startsWith(QLatin1String(prefix)))
            return false;
    // Qt classes are told by a Q and a capital: QObject::event is dropped, Query::run stays.
    if (name.size() > 1 && name.at(0) == QLatin1Char('Q') && name.at(1).isUpper())
        return false;
    return !name.endsWith(QLatin1String("::qt_static_metacall")) &&
           !name.endsWith(QLatin1String("::qt_metacall"));
}
#endif

} // namespace

CallStack CallStack::capture()
{
    CallStack stack;
#ifdef VEMORA_CALL_STACK
    void* frames[MaxFrames];
    const int n = backtrace(frames, MaxFrames);
    stack.m_frames.assign(frames, frames + n);
#endif
    return stack;
}

QStringList CallStack::names() const
{
    QStringList names;
#ifdef VEMORA_CALL_STACK
    const ProgramSymbols& symbols = programSymbols();
    for (void* frame : m_frames) {
        // A return address may already lie past the end of a function that ends in a call.
        const quintptr address = quintptr(frame) - 1;
        if (!symbols.contains(address))
            continue;
        const QByteArray symbol = symbols.functionAt(address);
        if (symbol.isEmpty())
            continue;
        const QString name = procedureName(demangled(symbol));
        // Frames run innermost first, so prepending puts the outermost caller at the front.
        if (isOwnProcedure(name))
            names.prepend(name);
    }
#endif
    return names;
}

// Cuts the signature in two passes from the right. "QList<int> ca::keys(int) const" loses "(int)
// const" in the first and "QList<int> " in the second, leaving "ca::keys".
QString CallStack::procedureName(const QString& signature)
{
    QString name = signature;
    if (const int clone = name.indexOf(QLatin1String(" [clone ")); clone >= 0)
        name.truncate(clone);
    // The parameter list is the last parenthesised group at the top level; what follows it is qualifiers.
    int depth = 0;
    // Taking the last group keeps the first pair of "operator()(int)", which becomes "operator()".
    for (int i = int(name.size()) - 1; i >= 0; --i) {
        if (name.at(i) == QLatin1Char(')')) {
            ++depth;
        } else if (name.at(i) == QLatin1Char('(') && depth > 0 && --depth == 0) {
            name.truncate(i);
            break;
        }
    }
    // A return type stands before the name, separated by a space outside any brackets.
    depth = 0;
    // Scanning backwards, closing brackets raise the depth, so the space in "QMap<int, QString>"
    // does not end a return type. The check for "operator" keeps names such as "operator bool"
    // whole.
    for (int i = int(name.size()) - 1; i >= 0; --i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('>') || c == QLatin1Char(')') || c == QLatin1Char('}'))
            ++depth;
        else if (c == QLatin1Char('<') || c == QLatin1Char('(') || c == QLatin1Char('{'))
            --depth;
        else if (c == QLatin1Char(' ') && depth == 0 && !name.left(i).endsWith(QLatin1String("operator")))
            return name.mid(i + 1);
    }
    return name;
}
