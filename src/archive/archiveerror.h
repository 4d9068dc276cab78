#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// What went wrong, as the operator reads it: "<file>: <reason>" for the
// archive, the file and the line for an export file. Every failure of the
// archive is one of these; nothing is read as "not set" or "none" when it
// could not be read.
struct ArchiveError
{
    QString sentence;
};

// A value, or the error that kept it from being had. Reads like
// std::optional (`if (!r)`, `*r`, `r->`), and `error()` tells why.
template <typename T>
class ArchiveResult
{
public:
    ArchiveResult(const T &value) : m_v(std::in_place_index<0>, value) {}
    ArchiveResult(T &&value) : m_v(std::in_place_index<0>, std::move(value)) {}
    ArchiveResult(ArchiveError error) : m_v(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return !std::holds_alternative<ArchiveError>(m_v); }
    explicit operator bool() const { return has_value(); }
    T &operator*() & { return std::get<0>(m_v); }
    const T &operator*() const & { return std::get<0>(m_v); }
    T &&operator*() && { return std::get<0>(std::move(m_v)); }
    T *operator->() { return &std::get<0>(m_v); }
    const T *operator->() const { return &std::get<0>(m_v); }
    T &value() & { return std::get<0>(m_v); }
    const T &value() const & { return std::get<0>(m_v); }
    // The value, or `failed` when there is none.
    T value_or(T failed) const { return has_value() ? **this : failed; }
    // Only on a failure.
    const ArchiveError &error() const { return std::get<1>(m_v); }
    // The value as an optional, the error dropped (for callers that already
    // took the error elsewhere).
    std::optional<T> optional() const { return has_value() ? std::optional<T>(**this) : std::nullopt; }

private:
    std::variant<T, ArchiveError> m_v;
};

// Done, or the error that stopped it.
template <>
class ArchiveResult<void>
{
public:
    ArchiveResult() = default;
    ArchiveResult(ArchiveError error) : m_error(std::move(error)) {}

    bool has_value() const { return !m_error; }
    explicit operator bool() const { return has_value(); }
    // Only on a failure.
    const ArchiveError &error() const { return *m_error; }

private:
    std::optional<ArchiveError> m_error;
};
