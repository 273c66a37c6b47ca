/*
 * Runs the Python HTTPS server as a child process and steers it through files in a temporary
 * folder. answer() writes the reply description and body there, release() drops a marker file, and
 * requests() reads back the requests log. The constructor writes a first answer before it starts
 * the server, then reads the port from the server's output. The certificates are made once per
 * test program with openssl and shared by every server.
 */
#include "https_test_server.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "interactive_program.h"

namespace {

void makeCertificate(const std::string& certificate, const std::string& key) {
  const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                              " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" + key +
                              "' -out '" + certificate + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a test certificate");
}

struct Certificates {
  Certificates() {
    makeCertificate(trusted, trustedKey);
    makeCertificate(untrusted, untrustedKey);
  }
  // The folder is declared before the path strings because members are initialised in declaration
  // order, and the paths are built from the folder.
  TempFolder folder{"quodl-certificates"};
  std::string trusted = folder / "trusted.pem", trustedKey = folder / "trusted-key.pem";
  std::string untrusted = folder / "untrusted.pem", untrustedKey = folder / "untrusted-key.pem";
};

// Made once a test program, when first needed; their folder goes when the program ends.
const Certificates& certificates() {
  static const Certificates made;
  return made;
}

// Escapes only quotes and backslashes, which is enough for the fixed file name it is given.
std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

HttpsTestServer::HttpsTestServer(bool trusted) {
  const Certificates& c = certificates();
  // A default answer (status 200, no headers, empty body) is written before the server starts, so
  // a response file exists from its very first request.
  answer({});
  program_ = std::make_unique<InteractiveProgram>(
      "/usr/bin/env",
      std::vector<std::string>{"python3", QUODL_HTTPS_TEST_SERVER, folder_.path(), trusted ? c.trusted : c.untrusted,
                               trusted ? c.trustedKey : c.untrustedKey},
      RunOptions{});
  // Waits for "port " and then for a newline, so the whole number has arrived before it is parsed.
  if (!program_->waitForOutput("port ") || !program_->waitForOutput("\n")) {
    throw std::runtime_error("the HTTPS test server did not start: " + program_->output());
  }
  const std::string& output = program_->output();
  // atoi reads the digits after "port " and stops at the newline. A missing or zero number leaves
  // port_ at 0 or below and fails the check.
  port_ = std::atoi(output.substr(output.find("port ") + 5).c_str());
  if (port_ <= 0) throw std::runtime_error("the HTTPS test server said no port: " + output);
}

HttpsTestServer::~HttpsTestServer() {
  // Closing the server's input is the request to stop. If wait(5) reports a nonzero status, the
  // process is killed.
  program_->closeInput();
  if (program_->wait(5) != 0) program_->kill();
}

std::string HttpsTestServer::address(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpsTestServer::answer(const Answer& answer) {
  {
    // The braces close the body file before response.json is written, so the reply never names a
    // body that is half written.
    std::ofstream body(folder_ / "body.bin", std::ios::binary | std::ios::trunc);
    body << answer.body;
  }
  std::ostringstream text;
  text << "{\"status\": " << answer.status << ", \"headers\": " << answer.headersJson
       << ", \"body_file\": " << jsonText("body.bin") << ", \"held\": " << (answer.held ? "true" : "false")
       << ", \"trickle\": " << answer.trickle << "}";
  // Written whole under another name first, so a request never reads half a file.
  {
    std::ofstream out(folder_ / "response.json.new", std::ios::trunc);
    out << text.str();
  }
  std::rename((folder_ / "response.json.new").c_str(), (folder_ / "response.json").c_str());
}

std::string HttpsTestServer::requests() const {
  // A log that does not exist yet reads as an empty string, that is, as no requests.
  std::ifstream in(folder_ / "requests.log");
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void HttpsTestServer::release() { std::ofstream(folder_ / "released") << "released"; }

bool HttpsTestServer::waitForRequests(std::size_t count) const {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (;;) {
    const std::string log = requests();
    // Each request is one newline-terminated line, so a line still being written is not counted.
    if (static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')) >= count) return true;
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string HttpsTestServer::trustedCertificate() { return certificates().trusted; }
