// vantrel-cli's arguments: each command with its options, and the words that
// make no command.

#include "tool/cli/arguments.h"

#include <gtest/gtest.h>

namespace ov::cli {
namespace {

// Options may follow the operands, and "--password-fd" takes its value either as the next word or
// after "=".
TEST(ArgumentsTest, CommandsAndOptions) {
    std::string bad;
    auto a = ParseArguments(
        {"set", "P1", "TIMEOUT=30", "--restart=now", "--password-fd", "5", "--quiet"}, bad);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->command, Command::kSet);
    EXPECT_EQ(a->queue, "P1");
    EXPECT_EQ(a->operands, std::vector<std::string>{"TIMEOUT=30"});
    EXPECT_EQ(a->restart, RestartChoice::kNow);
    EXPECT_EQ(a->password_fd, 5);
    EXPECT_TRUE(a->quiet);

    // Options may come before the queue. Without "--restart", the choice is expected to default to
    // kLater.
    a = ParseArguments(
        {"import", "--dry-run", "P2", "set.txt", "--with-network", "--password-fd=0"}, bad);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->command, Command::kImport);
    EXPECT_EQ(a->operands, std::vector<std::string>{"set.txt"});
    EXPECT_TRUE(a->dry_run);
    EXPECT_TRUE(a->with_network);
    EXPECT_EQ(a->password_fd, 0);
    EXPECT_EQ(a->restart, RestartChoice::kLater);

    a = ParseArguments({"get", "P1", "--raw", "--json"}, bad);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->operands.empty());
    EXPECT_TRUE(a->raw && a->json);
}

// `bad` is expected to receive the offending word, or an empty string when the words stop short of
// any command, as with no words or "get" alone.
TEST(ArgumentsTest, WordsThatMakeNoCommand) {
    struct Case {
        std::vector<std::string> args;
        std::string bad;
    };
    // When an operand is missing, the command word itself is reported, as with "set P1" or "import
    // P1".
    const Case cases[] = {
        {{}, ""},
        {{"get"}, ""},
        {{"print", "P1"}, "print"},
        {{"set", "P1"}, "set"},
        {{"list", "P1", "extra"}, "extra"},
        {{"export", "P1", "file"}, "file"},
        {{"import", "P1"}, "import"},
        {{"import", "P1", "a", "b"}, "b"},
        {{"set", "P1", "A=1", "--restart=soon"}, "--restart=soon"},
        {{"set", "P1", "A=1", "--password-fd"}, "--password-fd"},
        {{"set", "P1", "A=1", "--password-fd", "x"}, "--password-fd"},
        {{"set", "P1", "A=1", "--password=1234"}, "--password=1234"},
    };
    for (const Case& c : cases) {
        // Preset to "?" so that the comparison shows ParseArguments wrote `bad`, including the
        // empty cases.
        std::string bad = "?";
        EXPECT_FALSE(ParseArguments(c.args, bad));
        EXPECT_EQ(bad, c.bad);
    }
}

}  // namespace
}  // namespace ov::cli
