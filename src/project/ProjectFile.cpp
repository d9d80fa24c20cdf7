// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the project file.
#include "project/SitemapProject.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "base/Files.h"
#include "base/OsVersion.h"
#include "base/ProgramFolder.h"
#include "project/ProjectXml.h"
#include "project/ValueText.h"

#include <fmt/format.h>

#include <filesystem>

namespace veldrin {
namespace {

namespace fs = std::filesystem;

// The document holds a tree only while a file is read or written.
class TDocumentTree {
public:
    // Resetting on entry makes each load or save start from an empty document; resetting in the
    // destructor frees the tree when the function returns or throws, so the document never keeps a
    // stale tree.
    explicit TDocumentTree(pugi::xml_document& doc) : FDoc(doc) { FDoc.reset(); }
    ~TDocumentTree() { FDoc.reset(); }
    TDocumentTree(const TDocumentTree&) = delete;
    TDocumentTree& operator=(const TDocumentTree&) = delete;

private:
    // The document is only referenced, so it must outlive this object.
    pugi::xml_document& FDoc;
};

// Collects the whole serialized text in memory, so it can be written to the file in one call after
// the tree is complete.
class TStringWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
    std::string Text;
};

// Keeps the previous version as <name>.bak, written like every other file so that a crash or a full disk
// leaves the older backup whole; a failed backup must not stop the save.
void CopyToBackup(const std::string& AFileName) {
    std::string previous;
    try {
        // Any read error, including a missing file on the first save, ends the backup quietly.
        previous = ReadFileBytes(AFileName);
    } catch (const Error&) {
        return;   // no previous version, or none that can be read
    }
    try {
        // The extension is replaced, not appended: a project file Site.xml is backed up as
        // Site.bak, overwriting the previous backup.
        WritePrivateFileAtomic(PathOf(AFileName).replace_extension(".bak"), previous);
    } catch (const Error&) {
    }
}

// One element per mask, in list order; loading appends them back in the same order.
void AppendMasks(pugi::xml_node& parent, const char* name, const std::vector<std::string>& masks) {
    for (const std::string& mask : masks) AppendTextElement(parent, name, mask);
}

// Every child of a list container must be the one expected element.
void ExpectElement(const pugi::xml_node& child, const char* name) {
    // Any other kind of node or a different element stops the load with an error naming what was
    // found.
    if (child.type() != pugi::node_element || std::string_view(child.name()) != name)
        throw Error(fmt::format("XML-Datei: \"{}\" erwartet, aber \"{}\" gefunden.", name, DomNodeName(child)));
}

// Unlike ExpectElement this only tests, so the filter loops pass over children they do not know.
bool IsElement(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

// Booleans that older files may lack read as false.
bool OptionalBool(const std::string& AText) { return AText.empty() ? false : StrToBool(AText); }

} // namespace

void TSitemapProject::SaveToFile(const std::string& AFileName) {
    // The backup is taken from the file on disk before the new document is built, so it holds the
    // version this save replaces.
    CopyToBackup(AFileName);

    TDocumentTree tree(*FXMLDoc);
    pugi::xml_node declaration = FXMLDoc->append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = FXMLDoc->append_child("project");

    pugi::xml_node applinfo = root.append_child("applinfo");
    AppendTextElement(applinfo, "name", ProductName);
    // The applinfo block is written for information only; LoadFromFile never reads it.
    AppendTextElement(applinfo, "version", ExeVersion());
    AppendTextElement(applinfo, "vendor", VendorText);
    AppendTextElement(applinfo, "os", OsVersionText());
    AppendTextElement(applinfo, "info", ProductHomePage);

    AppendTextElement(root, "name", FName);
    AppendTextElement(root, "localpath", FLocalPath);
    AppendTextElement(root, "url", FDomainURL);

    pugi::xml_node options = root.append_child("options");
    AppendTextElement(options, "indexfile", FServerDefaultFilename);
    AppendTextElement(options, "checkurl", BoolToStr(FCheckURL));
    AppendTextElement(options, "createxml", BoolToStr(FCreateXML));
    AppendTextElement(options, "createhtml", BoolToStr(FCreateHTML));
    AppendTextElement(options, "dateinhtml", BoolToStr(FDateInHTML));
    AppendTextElement(options, "dateinhtmlusemeta", BoolToStr(FDateInHtmlUseMeta));
    AppendTextElement(options, "priority", FDefaultPriority);
    AppendTextElement(options, "changefreq", FDefaultChangefreq);
    // Only when set, so that a project without it is written as before.
    if (FCleanUrls) AppendTextElement(options, "cleanurls", BoolToStr(FCleanUrls));
    if (!FGitDates) AppendTextElement(options, "gitdates", BoolToStr(FGitDates));
    if (FIndexNow) AppendTextElement(options, "indexnow", BoolToStr(FIndexNow));
    // An empty key or endpoint is left out rather than written as an empty element.
    if (!FIndexNowKey.empty()) AppendTextElement(options, "indexnowkey", FIndexNowKey);
    if (!FIndexNowEndpoint.empty()) AppendTextElement(options, "indexnowendpoint", FIndexNowEndpoint);
    if (FRobotsTxtSitemapLine) AppendTextElement(options, "robotstxt", BoolToStr(FRobotsTxtSitemapLine));

    pugi::xml_node statistic = root.append_child("statistic");
    AppendTextElement(statistic, "lasturlcount", std::to_string(FLastUrlCount));

    pugi::xml_node filter = root.append_child("filter");
    // Written always, even when false: LoadFromFile takes a missing excludeempty as the mark of an
    // old file and adds fixed exclude masks.
    AppendTextElement(filter, "excludeempty", BoolToStr(FExcludeEmptyFiles));
    AppendTextElement(filter, "excludenoindex", BoolToStr(FExcludeNoIndexFiles));
    pugi::xml_node masks = filter.append_child("file");
    AppendMasks(masks, "include", FFileInclude);
    AppendMasks(masks, "exclude", FFileExclude);

    pugi::xml_node fileattr = root.append_child("fileattr");
    // Entries are written by index, so their order, duplicates included, survives a load, and Get
    // by name still finds the same first entry.
    for (int i = 0; i < FFileOptions->Count(); ++i) {
        const TFileOption& option = FFileOptions->Get(i);
        pugi::xml_node file = fileattr.append_child("file");
        AppendTextElement(file, "path", option.FileName);
        // Empty attributes are left out; the path is always written.
        if (!option.Priority.empty()) AppendTextElement(file, "priority", option.Priority);
        if (!option.Changefreq.empty()) AppendTextElement(file, "changefreq", option.Changefreq);
        if (!option.Lastmod.empty()) AppendTextElement(file, "lastmod", option.Lastmod);
        if (!option.PageTitle.empty()) AppendTextElement(file, "pagetitle", option.PageTitle);
    }

    pugi::xml_node notes = root.append_child("notes");
    for (const std::string& line : FNotes) AppendTextElement(notes, "line", line);

    TStringWriter writer;
    FXMLDoc->save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    // The file is written only after the whole text is serialized, so an exception while building
    // the tree leaves the project file untouched.
    WritePrivateFileAtomic(AFileName, writer.Text);
}

void TSitemapProject::LoadFromFile(const std::string& AFileName) {
    // Clearing first matters because the mask, attribute and note lists below are only appended
    // to.
    Clear();
    std::string bytes = PrepareXmlBytes(ReadFileBytes(AFileName));

    TDocumentTree tree(*FXMLDoc);
    pugi::xml_parse_result parsed =
        FXMLDoc->load_buffer(bytes.data(), bytes.size(), kProjectXmlParseOptions, pugi::encoding_auto);
    // A parse failure names the file, the parser's error text and the byte offset where parsing
    // stopped.
    if (!parsed)
        throw Error(fmt::format("Die XML-Datei \"{}\" ist fehlerhaft: {} (Byte {})", AFileName,
                                XmlParseErrorText(parsed), parsed.offset));
    // The root element is taken whatever its name.
    pugi::xml_node root = FXMLDoc->document_element();

    FName = ChildText(root, "name");
    FLocalPath = ChildText(root, "localpath");  // as stored: nothing is appended
    FDomainURL = ChildText(root, "url");

    pugi::xml_node options = FirstChildElement(root, "options");
    FServerDefaultFilename = ChildText(options, "indexfile");
    FCheckURL = StrToBool(ChildText(options, "checkurl"));
    FCreateXML = StrToBool(ChildText(options, "createxml"));
    FCreateHTML = StrToBool(ChildText(options, "createhtml"));
    // dateinhtml and dateinhtmlusemeta may be missing in older files and then read as false, while
    // checkurl, createxml and createhtml go straight to StrToBool.
    FDateInHTML = OptionalBool(ChildText(options, "dateinhtml"));
    FDateInHtmlUseMeta = OptionalBool(ChildText(options, "dateinhtmlusemeta"));
    SetDefaultPriority(ChildText(options, "priority"));
    SetDefaultChangefreq(ChildText(options, "changefreq"));
    FCleanUrls = OptionalBool(ChildText(options, "cleanurls"));
    const std::string gitDates = ChildText(options, "gitdates");
    // A missing gitdates reads as true, the counterpart of SaveToFile writing it only when false.
    FGitDates = gitDates.empty() || StrToBool(gitDates);
    FIndexNow = OptionalBool(ChildText(options, "indexnow"));
    FIndexNowKey = ChildText(options, "indexnowkey");
    FIndexNowEndpoint = ChildText(options, "indexnowendpoint");
    FRobotsTxtSitemapLine = OptionalBool(ChildText(options, "robotstxt"));

    FLastUrlCount = StrToIntDef(ChildText(FirstChildElement(root, "statistic"), "lasturlcount"), 0);

    pugi::xml_node filter = FirstChildElement(root, "filter");
    std::string excludeEmpty = ChildText(filter, "excludeempty");
    // An empty excludeempty marks a file from before the two flags: empty files stay in, noindex
    // files are left out, and two exclude masks are added ahead of the file's own masks.
    if (excludeEmpty.empty()) {
        // Files from before the two flags existed excluded these folders by fixed masks.
        FExcludeEmptyFiles = false;
        FExcludeNoIndexFiles = true;
        FFileExclude.push_back("*_vti_*");
        FFileExclude.push_back("* - Kopie*");
    } else {
        FExcludeEmptyFiles = StrToBool(excludeEmpty);
        FExcludeNoIndexFiles = StrToBool(ChildText(filter, "excludenoindex"));
    }

    // The oldest files listed included extensions rather than masks.
    for (const pugi::xml_node& child : MeaningfulChildren(FirstChildElement(filter, "extension")))
        if (IsElement(child, "include")) FFileInclude.push_back(std::string("*").append(ElementText(child)));

    // Unknown children of the file block are skipped; its masks follow any converted extensions,
    // so an old extension .htm stands first as *.htm.
    for (const pugi::xml_node& child : MeaningfulChildren(FirstChildElement(filter, "file"))) {
        if (IsElement(child, "include"))
            FFileInclude.push_back(ElementText(child));
        else if (IsElement(child, "exclude"))
            FFileExclude.push_back(ElementText(child));
    }

    // Unlike the filter, every child here must be a file element; entries are added in file order,
    // duplicates kept.
    for (const pugi::xml_node& child : MeaningfulChildren(FirstChildElement(root, "fileattr"))) {
        ExpectElement(child, "file");
        std::string changefreq = ChildText(child, "changefreq");
        std::string lastmod = ChildText(child, "lastmod");
        std::string pagetitle = ChildText(child, "pagetitle");
        std::string priority = ChildText(child, "priority");
        std::string path = ChildText(child, "path");
        FFileOptions->Add(path, priority, changefreq, lastmod, pagetitle);
    }

    for (const pugi::xml_node& child : MeaningfulChildren(FirstChildElement(root, "notes"))) {
        // Each note must be a line element; the lines keep their order.
        ExpectElement(child, "line");
        FNotes.push_back(ElementText(child));
    }
}

} // namespace veldrin
