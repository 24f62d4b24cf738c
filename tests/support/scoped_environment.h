#pragma once

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaloon::test {

// The C runtime's own environment, which getenv reads; Windows' runtime has no setenv.
inline void set_environment(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");  // "" removes it
#else
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
#endif
}

// Sets each of names to its entry in values, or unsets it when values has none; puts every one
// back as it was on destruction.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const std::vector<std::string>& names,
                    const std::map<std::string, std::string>& values) {
    for (const std::string& name : names) {
      const char* value = ::getenv(name.c_str());
      _saved[name] = value == nullptr ? std::nullopt : std::optional<std::string>(value);
      const auto wanted = values.find(name);
      set_environment(
          name, wanted == values.end() ? std::nullopt : std::optional<std::string>(wanted->second));
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : _saved) {
      set_environment(name, value);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::map<std::string, std::optional<std::string>> _saved;
};

}  // namespace tessaloon::test
