#include "data/server_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testdir.h"

namespace almanor::data {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::TempDir;
using testing::writeText;

struct AcceptedCase {
    const char* given;
    const char* connection;  // what goes to libpq
    bool warned;             // a TLS mode weaker than verify-full for a remote host
};

class AcceptedConnection : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedConnection, GoesToLibpqWithTheTlsRule) {
    const auto& c = GetParam();
    auto config = checkServerConnection(c.given);
    ASSERT_TRUE(config) << config.error().message;
    EXPECT_EQ(config->connection, c.connection);
    EXPECT_EQ(config->warnings.size(), c.warned ? 1U : 0U);
    if (c.warned) {
        const std::string text = config->warnings.front().english();
        EXPECT_NE(text.find("verify-full"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ServerConfig, AcceptedConnection,
    ::testing::Values(
        // This machine: sockets, localhost, loopback addresses, no host at all.
        AcceptedCase{"host=/run/postgresql dbname=food", "host=/run/postgresql dbname=food", false},
        AcceptedCase{"host=localhost dbname=food", "host=localhost dbname=food", false},
        AcceptedCase{"host=LocalHost port=5433", "host=LocalHost port=5433", false},
        AcceptedCase{"host=127.0.0.1", "host=127.0.0.1", false},
        AcceptedCase{"hostaddr=::1 dbname=food", "hostaddr=::1 dbname=food", false},
        AcceptedCase{"dbname=food", "dbname=food", false},
        AcceptedCase{"host=localhost sslmode=disable", "host=localhost sslmode=disable", false},
        AcceptedCase{"postgresql://localhost/food", "postgresql://localhost/food", false},
        AcceptedCase{"postgresql://[::1]:5433/food", "postgresql://[::1]:5433/food", false},
        AcceptedCase{"postgresql://%2Frun%2Fpostgresql/food",
                     "postgresql://%2Frun%2Fpostgresql/food", false},
        AcceptedCase{"postgresql:///food?host=/run/postgresql",
                     "postgresql:///food?host=/run/postgresql", false},
        // A name is only the certificate's when hostaddr gives the address.
        AcceptedCase{"host=db.example.com hostaddr=127.0.0.1",
                     "host=db.example.com hostaddr=127.0.0.1", false},
        // A service names its hosts in the service file, which libpq reads.
        AcceptedCase{"service=almanor", "service=almanor", false},
        AcceptedCase{"  host=localhost dbname=food \r\n", "host=localhost dbname=food", false},
        // Remote hosts without a mode get verify-full, in the text's own form.
        AcceptedCase{"host=db.example.com dbname=food",
                     "host=db.example.com dbname=food sslmode=verify-full", false},
        AcceptedCase{"hostaddr=192.0.2.7", "hostaddr=192.0.2.7 sslmode=verify-full", false},
        AcceptedCase{"host=localhost hostaddr=192.0.2.7",
                     "host=localhost hostaddr=192.0.2.7 sslmode=verify-full", false},
        AcceptedCase{"host=localhost,db.example.com",
                     "host=localhost,db.example.com sslmode=verify-full", false},
        AcceptedCase{"host=/tmp,db.example.com hostaddr=,127.0.0.1",
                     "host=/tmp,db.example.com hostaddr=,127.0.0.1", false},
        AcceptedCase{"service=almanor host=db.example.com",
                     "service=almanor host=db.example.com sslmode=verify-full", false},
        AcceptedCase{"postgresql://db.example.com/food",
                     "postgresql://db.example.com/food?sslmode=verify-full", false},
        AcceptedCase{"postgresql://db.example.com/food?connect_timeout=5",
                     "postgresql://db.example.com/food?connect_timeout=5&sslmode=verify-full",
                     false},
        AcceptedCase{"postgres://localhost,db.example.com:5433/food",
                     "postgres://localhost,db.example.com:5433/food?sslmode=verify-full", false},
        // A mode given for a remote host is kept; weaker than verify-full warns.
        AcceptedCase{"host=db.example.com sslmode=verify-full",
                     "host=db.example.com sslmode=verify-full", false},
        AcceptedCase{"host=db.example.com sslmode=require", "host=db.example.com sslmode=require",
                     true},
        AcceptedCase{"host=db.example.com sslmode=verify-ca",
                     "host=db.example.com sslmode=verify-ca", true},
        AcceptedCase{"host=localhost,db.example.com sslmode=disable",
                     "host=localhost,db.example.com sslmode=disable", true},
        AcceptedCase{"postgresql://db.example.com/food?sslmode=prefer",
                     "postgresql://db.example.com/food?sslmode=prefer", true}));

struct RefusedCase {
    const char* given;
    const char* said;  // a part of the message
};

class RefusedConnection : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedConnection, IsRefusedWithItsCause) {
    const auto& c = GetParam();
    auto config = checkServerConnection(c.given);
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error().code, ErrorCode::InvalidArgument);
    EXPECT_NE(config.error().message.find(c.said), std::string::npos) << config.error().message;
    // Nothing of a refused text is repeated: it might hold a secret.
    EXPECT_EQ(config.error().message.find("s3cret"), std::string::npos) << config.error().message;
}

INSTANTIATE_TEST_SUITE_P(
    ServerConfig, RefusedConnection,
    ::testing::Values(RefusedCase{"", "empty"}, RefusedCase{" \n\t", "empty"},
                      RefusedCase{"host=localhost password=s3cret", ".pgpass"},
                      RefusedCase{"host=localhost password=s3cret", "PGPASSWORD"},
                      RefusedCase{"host=localhost password=s3cret", "service file"},
                      RefusedCase{"host=localhost password=s3cret", "client certificate"},
                      RefusedCase{"postgresql://almanor:s3cret@localhost/food", ".pgpass"},
                      RefusedCase{"postgresql://localhost/food?password=s3cret", ".pgpass"},
                      RefusedCase{"host='s3cret", "cannot be read"},
                      RefusedCase{"colour=blue", "cannot be read"},
                      RefusedCase{"postgresql://localhost/food?colour=blue", "cannot be read"}));

class ServerConfigFile : public ::testing::Test {
  protected:
    fs::path file() const { return dir_.path() / kServerConfigFileName; }
    TempDir dir_;
};

TEST_F(ServerConfigFile, ReadsTheConnectionWithoutItsLineEnd) {
    writeText(file(), "\xEF\xBB\xBFhost=db.example.com dbname=food\r\n");
    auto config = readServerConfig(dir_.path());
    ASSERT_TRUE(config) << config.error().message;
    EXPECT_EQ(config->connection, "host=db.example.com dbname=food sslmode=verify-full");
    EXPECT_TRUE(namesServer(dir_.path()));
}

TEST_F(ServerConfigFile, RefusesWhatIsNotARegularFileWithText) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& file, const fs::path& directory);
        ErrorCode code;
        const char* said;
    };
    const Case cases[] = {
        {"missing", [](const fs::path&, const fs::path&) {}, ErrorCode::NotFound, "cannot be read"},
        {"folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); },
         ErrorCode::InvalidArgument, "not a regular file"},
        {"link to a good file",
         [](const fs::path& f, const fs::path& d) {
             writeText(d / "elsewhere.conf", "host=localhost");
             fs::create_symlink(d / "elsewhere.conf", f);
         },
         ErrorCode::InvalidArgument, "not a regular file"},
        {"fifo",
         [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         ErrorCode::InvalidArgument, "not a regular file"},
        {"empty", [](const fs::path& f, const fs::path&) { writeText(f, ""); },
         ErrorCode::InvalidArgument, "is empty"},
        {"blank lines", [](const fs::path& f, const fs::path&) { writeText(f, "\n \r\n"); },
         ErrorCode::InvalidArgument, "is empty"},
        {"too large",
         [](const fs::path& f, const fs::path&) { writeText(f, std::string(100000, ' ') + "x=1"); },
         ErrorCode::InvalidArgument, "too large"},
        {"password", [](const fs::path& f, const fs::path&) { writeText(f, "password=s3cret"); },
         ErrorCode::InvalidArgument, ".pgpass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make(dir.path() / kServerConfigFileName, dir.path());
        EXPECT_EQ(namesServer(dir.path()), std::string_view(c.what) != "missing");
        auto config = readServerConfig(dir.path());
        ASSERT_FALSE(config);
        EXPECT_EQ(config.error().code, c.code);
        EXPECT_NE(config.error().message.find(c.said), std::string::npos) << config.error().message;
    }
}

TEST_F(ServerConfigFile, RefusesAFileItCannotRead) {
    writeText(file(), "host=localhost");
    fs::permissions(file(), fs::perms::none);
    if (std::ifstream(file()).is_open()) {
        GTEST_SKIP() << "this user reads files without permission";
    }
    auto config = readServerConfig(dir_.path());
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error().code, ErrorCode::Io);
}

TEST_F(ServerConfigFile, WritesWholeAndNeverReplaces) {
    ASSERT_TRUE(writeServerConfig(dir_.path(), " host=localhost dbname=food\n"));
    EXPECT_EQ(readText(file()), "host=localhost dbname=food\n");

    auto again = writeServerConfig(dir_.path(), "host=localhost dbname=other");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, ErrorCode::AlreadyExists);
    EXPECT_EQ(readText(file()), "host=localhost dbname=food\n");

    auto refused = writeServerConfig(dir_.path() / "new", "password=s3cret");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::InvalidArgument);
    auto missingFolder = writeServerConfig(dir_.path() / "new", "host=localhost");
    ASSERT_FALSE(missingFolder);
    EXPECT_EQ(missingFolder.error().code, ErrorCode::Io);

    // Nothing but the file itself is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace almanor::data
