// The script engine as the plug-in host sees it. The engine's own types and
// headers stay inside the js_*.cpp files; everything here is plain C++.
//
// Compiling checks a module's syntax, strips TypeScript types and lists the
// module's export names without running any of its code. Compile may be
// called from any thread; calls are served one at a time by the engine's
// compiler thread.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "music/result.h"

namespace vozo::plugin::engine {

enum class Language { JavaScript, TypeScript };

// A module that compiled: the JavaScript to load into a runtime (types
// already stripped) and the names the module exports.
struct Module {
  std::string name;
  std::string code;
  std::set<std::string> exports;
};

// Compiles `source` as a module named `name` (used in error messages and
// stack traces). A syntax error reads "<name>:<line>:<column>: <message>".
Result<std::shared_ptr<const Module>> Compile(std::string_view name, std::string_view source, Language language);

}  // namespace vozo::plugin::engine
