#pragma once
// The commands that move cards in and out of the address book and look
// things up in it for scripts and mail clients. Each takes the loaded
// Document and its arguments after the command word and returns the exit
// code; messages go to standard error.

#include <string>
#include <vector>

namespace teldora {

class Document;

int import_command(Document& doc, const std::vector<std::string>& args);
int export_command(Document& doc, const std::vector<std::string>& args);
int find_command(Document& doc, const std::vector<std::string>& args);
int email_command(Document& doc, const std::vector<std::string>& args);

// Shared with main.cpp.
int fail(const std::string& message);
bool parse_id(const std::string& text, uint32_t& id);

}  // namespace teldora
