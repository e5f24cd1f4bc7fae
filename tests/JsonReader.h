#pragma once
// A small JSON reader for the tests that check against the truth files.

#include "common/Utf8.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::testing {

// Just enough JSON for the truth files of the sample series: objects,
// arrays, strings with escapes, null, true, false and numbers (numbers and
// the two words also kept as their text).
struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    std::string text;  // a string's value or a number's spelling
    std::vector<Json> items;
    std::map<std::string, Json> members;

    const Json& operator[](const std::string& key) const
    {
        const auto it = members.find(key);
        if (kind != Kind::Object || it == members.end())
            throw std::runtime_error("no member " + key);
        return it->second;
    }
    bool isNull() const { return kind == Kind::Null; }
};

class JsonReader {
public:
    explicit JsonReader(std::string text) : s_(std::move(text)) {}

    Json document()
    {
        Json v = value();
        skipSpace();
        if (i_ != s_.size())
            fail("text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("JSON: " + what + " at " + std::to_string(i_));
    }
    void skipSpace()
    {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])))
            ++i_;
    }
    bool consume(char c)
    {
        skipSpace();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void expect(char c)
    {
        if (!consume(c))
            fail(std::string("expected ") + c);
    }
    bool word(std::string_view w)
    {
        if (s_.substr(i_, w.size()) != w)
            return false;
        i_ += w.size();
        return true;
    }

    Json value()
    {
        skipSpace();
        if (i_ >= s_.size())
            fail("unexpected end");
        Json v;
        const char c = s_[i_];
        if (c == '{') {
            v.kind = Json::Kind::Object;
            ++i_;
            if (consume('}'))
                return v;
            do {
                skipSpace();
                const std::string key = string();
                expect(':');
                v.members[key] = value();
            } while (consume(','));
            expect('}');
        } else if (c == '[') {
            v.kind = Json::Kind::Array;
            ++i_;
            if (consume(']'))
                return v;
            do
                v.items.push_back(value());
            while (consume(','));
            expect(']');
        } else if (c == '"') {
            v.kind = Json::Kind::String;
            v.text = string();
        } else if (word("null")) {
        } else if (word("true")) {
            v.kind = Json::Kind::Bool;
            v.boolean = true;
            v.text = "true";
        } else if (word("false")) {
            v.kind = Json::Kind::Bool;
            v.text = "false";
        } else {
            v.kind = Json::Kind::Number;
            const std::size_t start = i_;
            while (i_ < s_.size() && std::strchr("+-.0123456789eE", s_[i_]) != nullptr)
                ++i_;
            if (i_ == start)
                fail("unexpected character");
            v.text = std::string(s_.substr(start, i_ - start));
        }
        return v;
    }

    unsigned hex4()
    {
        if (i_ + 4 > s_.size())
            fail("short \\u escape");
        const unsigned v = static_cast<unsigned>(std::stoul(std::string(s_.substr(i_, 4)), nullptr, 16));
        i_ += 4;
        return v;
    }

    std::string string()
    {
        if (i_ >= s_.size() || s_[i_] != '"')
            fail("expected a string");
        ++i_;
        std::string out;
        while (true) {
            if (i_ >= s_.size())
                fail("unterminated string");
            const char c = s_[i_++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (i_ >= s_.size())
                fail("unterminated escape");
            const char e = s_[i_++];
            switch (e) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'u': {
                char32_t cp = hex4();
                if (cp >= 0xD800 && cp < 0xDC00 && word("\\u")) {
                    const unsigned low = hex4();
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                utf8::appendCodePoint(out, cp);
                break;
            }
            default: out.push_back(e); break;  // \" \\ \/
            }
        }
    }

    std::string s_;
    std::size_t i_ = 0;
};

Json readJson(const std::filesystem::path& path);

}  // namespace tabulon::testing
