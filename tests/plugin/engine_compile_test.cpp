/*
 * Compiles small modules without running them and checks the export names, the stripped code and
 * the errors. Compile returns a result that holds either a module or an error with its place.
 */
#include <gtest/gtest.h>

#include "plugin/engine.h"

namespace vozo::plugin::engine {
namespace {

// The first statement throws, so compiling would fail if it ran the module. Names are listed as
// seen from outside: class A appears as album.
TEST(EngineCompile, ListsExportsWithoutRunning) {
  auto m = Compile("index.js",
                   "throw new Error('ran');\n"
                   "export function search() {}\n"
                   "export const home = 1; export let later;\n"
                   "class A {} export { A as album };\n"
                   "export default 3;\n",
                   Language::JavaScript);
  ASSERT_TRUE(m.ok()) << m.error().Message();
  EXPECT_EQ((*m)->exports, (std::set<std::string>{"search", "home", "later", "album", "default"}));
}

// Types leave nothing behind: the interface is neither an export nor part of the resulting code.
TEST(EngineCompile, StripsTypeScript) {
  auto m = Compile("index.ts",
                   "interface Q { query: string }\n"
                   "export async function search(q: Q): Promise<string[]> { return [q.query as string]; }\n"
                   "export const n: number = 1;\n",
                   Language::TypeScript);
  ASSERT_TRUE(m.ok()) << m.error().Message();
  EXPECT_EQ((*m)->exports, (std::set<std::string>{"search", "n"}));
  EXPECT_EQ((*m)->code.find("interface"), std::string::npos);
}

TEST(EngineCompile, ReportsErrorsWithPlace) {
  auto js = Compile("index.js", "export function f( {\n", Language::JavaScript);
  ASSERT_FALSE(js.ok());
  // The message has to begin with the file name; a match at position 0 shows that.
  EXPECT_EQ(js.error().Message().rfind("index.js:", 0), 0u) << js.error().Message();
  // Type annotations are a syntax error in JavaScript.
  auto typed = Compile("index.TS", "export const n: number = 1;", Language::JavaScript);
  EXPECT_FALSE(typed.ok());
  auto ts = Compile("index.ts", "export const = ;", Language::TypeScript);
  EXPECT_FALSE(ts.ok());
  // An import is refused even though the rest of the module is valid.
  auto imports = Compile("index.js", "import x from './x.js'; export const y = x;", Language::JavaScript);
  EXPECT_FALSE(imports.ok());
}

TEST(EngineCompile, ManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int i = 0; i < 4; i++) {
    threads.emplace_back([&, i] {
      // Each thread exports a name of its own, so a module mixed up between threads would be
      // noticed as well as a failed one.
      auto m = Compile("m.js", "export const v" + std::to_string(i) + " = 1;", Language::JavaScript);
      if (m.ok() && (*m)->exports.count("v" + std::to_string(i))) good++;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good, 4);
}

}  // namespace
}  // namespace vozo::plugin::engine
