#pragma once
// Record forms over MessagePack. A record type declares its form and its members:
//
//   struct BallData {
//       static constexpr codec::Form kForm = codec::Form::Array;
//       template <class Self, class V> static void visit(Self& self, V&& v) {
//           v(0, "DataIndex", self.DataIndex); ...
//       }
//   };
//
// Member types: int32_t, int64_t, float, bool, enums (as 32-bit integers), Text, Bytes, and
// std::optional of a record, std::vector, std::deque, std::map or Grid (nil when missing).
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "data/codec/msgpack_reader.hpp"
#include "data/codec/msgpack_writer.hpp"

namespace codec {

enum class Form { Array, Map };

using Text = std::optional<std::string>;
using Bytes = std::optional<std::vector<uint8_t>>;

// A two-dimensional array indexed [i, j], the second index running fastest in Cells.
template <class T>
struct Grid {
    int32_t Length1 = 0;
    int32_t Length2 = 0;
    std::vector<T> Cells;

    Grid() = default;
    Grid(int32_t length1, int32_t length2)
        : Length1(length1), Length2(length2), Cells(size_t(length1) * size_t(length2)) {}
    T& at(int32_t i, int32_t j) { return Cells[size_t(i) * size_t(Length2) + size_t(j)]; }
    const T& at(int32_t i, int32_t j) const { return Cells[size_t(i) * size_t(Length2) + size_t(j)]; }
    bool operator==(const Grid&) const = default;
};

template <class T>
concept Record = requires {
    T::kForm;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsDeque : std::false_type {};
template <class T>
struct IsDeque<std::deque<T>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V>
struct IsMap<std::map<K, V>> : std::true_type {};
template <class T>
struct IsGrid : std::false_type {};
template <class T>
struct IsGrid<Grid<T>> : std::true_type {};

// A record declaring `kDropUnreadable` is left out of a list it cannot be read in (logged), so one bad
// element never costs the others.
template <class T>
constexpr bool dropsUnreadable() {
    if constexpr (IsOptional<T>::value) {
        return dropsUnreadable<typename T::value_type>();
    } else if constexpr (requires { T::kDropUnreadable; }) {
        return T::kDropUnreadable;
    } else {
        return false;
    }
}

template <class T>
void writeValue(Writer& w, const T& v);
template <class T>
void readValue(Reader& r, T& v);

template <Record R>
void writeRecord(Writer& w, const R& rec) {
    if constexpr (R::kForm == Form::Array) {
        int count = 0;
        R::visit(rec, [&](int key, const char*, const auto&) { count = std::max(count, key + 1); });
        w.writeArrayHeader(uint32_t(count));
        int next = 0;
        R::visit(rec, [&](int key, const char*, const auto& m) {
            for (; next < key; ++next)
                w.writeNil();
            writeValue(w, m);
            next = key + 1;
        });
    } else {
        uint32_t count = 0;
        R::visit(rec, [&](int, const char*, const auto&) { ++count; });
        w.writeMapHeader(count);
        R::visit(rec, [&](int, const char* name, const auto& m) {
            w.writeString(name);
            writeValue(w, m);
        });
    }
}

// Builds the record with its constructor, then gives every member of the form the value read, or zero
// when the data lacks it: constructor defaults never survive a decode.
template <Record R>
R readRecord(Reader& r) {
    Reader::DepthGuard guard(r);
    R out;
    R::visit(out, [](int, const char*, auto& m) { m = std::remove_cvref_t<decltype(m)>{}; });
    if constexpr (R::kForm == Form::Array) {
        uint32_t n = r.readArrayHeader();
        for (uint32_t i = 0; i < n; ++i) {
            bool found = false;
            R::visit(out, [&](int key, const char*, auto& m) {
                if (!found && uint32_t(key) == i) {
                    found = true;
                    readValue(r, m);
                }
            });
            if (!found) r.skip();
        }
    } else {
        uint32_t n = r.readMapHeader();
        for (uint32_t i = 0; i < n; ++i) {
            if (!r.isString()) r.fail("map key of a record is not a string");
            std::string_view key = r.readStringView();
            bool found = false;
            R::visit(out, [&](int, const char* name, auto& m) {
                if (!found && key == name) {
                    found = true;
                    readValue(r, m);  // a repeated name: the later value wins
                }
            });
            if (!found) r.skip();
        }
    }
    return out;
}

template <class T>
void writeValue(Writer& w, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        w.writeBool(v);
    } else if constexpr (std::is_enum_v<T>) {
        w.writeInt(int32_t(v));
    } else if constexpr (std::is_same_v<T, float>) {
        w.writeFloat(v);
    } else if constexpr (std::is_integral_v<T>) {
        w.writeInt(int64_t(v));
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.writeString(v);
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        w.writeBin(v);
    } else if constexpr (IsOptional<T>::value) {
        if (v) {
            writeValue(w, *v);
        } else {
            w.writeNil();
        }
    } else if constexpr (Record<T>) {
        writeRecord(w, v);
    } else if constexpr (IsVector<T>::value || IsDeque<T>::value) {
        w.writeArrayHeader(uint32_t(v.size()));
        for (const auto& e : v)
            writeValue(w, e);
    } else if constexpr (IsMap<T>::value) {
        w.writeMapHeader(uint32_t(v.size()));
        for (const auto& [k, e] : v) {
            writeValue(w, k);
            writeValue(w, e);
        }
    } else if constexpr (IsGrid<T>::value) {
        w.writeArrayHeader(3);
        w.writeInt(v.Length1);
        w.writeInt(v.Length2);
        w.writeArrayHeader(uint32_t(v.Cells.size()));
        for (const auto& e : v.Cells)
            writeValue(w, e);
    } else {
        static_assert(sizeof(T) == 0, "type has no MessagePack form");
    }
}

// A list; an element of a record that drops what it cannot read is skipped and logged.
template <class T>
T readList(Reader& r) {
    Reader::DepthGuard guard(r);
    uint32_t n = r.readArrayHeader();
    T out;
    if constexpr (IsVector<T>::value) out.reserve(std::min<uint32_t>(n, 1024));  // grow with real elements
    for (uint32_t i = 0; i < n; ++i) {
        typename T::value_type e{};
        if constexpr (dropsUnreadable<typename T::value_type>()) {
            const size_t start = r.pos();
            try {
                readValue(r, e);
            } catch (const DecodeError& err) {
                r.rewindTo(start);
                r.skip();  // a value that cannot even be skipped is a broken file
                r.noteDropped("list element", err.what());
                continue;
            }
        } else {
            readValue(r, e);
        }
        out.push_back(std::move(e));
    }
    return out;
}

// A dictionary by string or integer keys. A repeated key fails under rejectDuplicateKeys, is listed
// (the first value kept) when the limits collect repeated keys, else the later value wins.
template <class T>
T readDictionary(Reader& r) {
    Reader::DepthGuard guard(r);
    uint32_t n = r.readMapHeader();
    T out;
    for (uint32_t i = 0; i < n; ++i) {
        typename T::key_type k{};
        if constexpr (std::is_same_v<typename T::key_type, std::string>) {
            if (!r.isString()) r.fail("dictionary key is not a string");
        } else {
            if (!r.isInteger()) r.fail("dictionary key is not an integer");
        }
        readValue(r, k);
        typename T::mapped_type e{};
        readValue(r, e);
        if (out.contains(k)) {
            if (r.limits().rejectDuplicateKeys) r.fail("dictionary key occurs twice");
            if (auto* repeated = r.limits().repeatedKeys) {
                if constexpr (std::is_same_v<typename T::key_type, std::string>)
                    repeated->push_back(k);
                else
                    repeated->push_back(std::to_string(static_cast<int64_t>(k)));
                continue;
            }
        }
        out.insert_or_assign(std::move(k), std::move(e));  // saved data: the later value wins
    }
    return out;
}

// [Length1, Length2, [cells...]], the cells bounded by the two lengths.
template <class T>
T readGrid(Reader& r) {
    Reader::DepthGuard guard(r);
    if (r.readArrayHeader() != 3) r.fail("two-dimensional value needs exactly 3 elements");
    int32_t l1 = r.readInt32();
    int32_t l2 = r.readInt32();
    if (l1 < 0 || l2 < 0) r.fail("negative two-dimensional size");
    if (uint64_t(l1) * uint64_t(l2) > r.limits().maxGridCells) r.fail("two-dimensional value too large");
    uint32_t k = r.readArrayHeader();
    if (uint64_t(k) > uint64_t(l1) * uint64_t(l2)) r.fail("two-dimensional value holds too many cells");
    T out(l1, l2);
    for (uint32_t i = 0; i < k; ++i)
        readValue(r, out.Cells[i]);
    return out;
}

template <class T>
void readValue(Reader& r, T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        v = r.readBool();
    } else if constexpr (std::is_enum_v<T>) {
        v = T(r.readInt32());
    } else if constexpr (std::is_same_v<T, float>) {
        v = r.readFloat();
    } else if constexpr (std::is_same_v<T, int32_t>) {
        v = r.readInt32();
    } else if constexpr (std::is_same_v<T, int64_t>) {
        v = r.readInt64();
    } else if constexpr (std::is_same_v<T, std::string>) {
        v = r.readString();
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        v = r.readBin();
    } else if constexpr (IsOptional<T>::value) {
        if (r.tryNil()) {
            v.reset();
        } else {
            typename T::value_type inner{};
            readValue(r, inner);
            v = std::move(inner);
        }
    } else if constexpr (Record<T>) {
        v = readRecord<T>(r);
    } else if constexpr (IsVector<T>::value || IsDeque<T>::value) {
        v = readList<T>(r);
    } else if constexpr (IsMap<T>::value) {
        v = readDictionary<T>(r);
    } else if constexpr (IsGrid<T>::value) {
        v = readGrid<T>(r);
    } else {
        static_assert(sizeof(T) == 0, "type has no MessagePack form");
    }
}

}  // namespace codec
