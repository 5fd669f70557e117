/*
 * Runs an XML document from a file or from memory through expat and passes elements and text on to
 * a delegator. init() picks the encoding, parse() reads the file and calls parseData(), and that
 * creates an expat parser for this one document and frees it before returning. The expat callbacks
 * find the owner and delegator through a ParseState on parseData()'s stack. While m_current is set
 * a parse is running, which is what lets abort() stop it and a nested call be refused.
 */
#include "CCSAXParser.h"

// The library is built with DTD support; this exposes its entity-expansion limits.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "CCFileUtils.h"
#include "CCLog.h"

namespace cocos2d {

namespace {

struct ParseState {
    CCSAXParser* owner;
    CCSAXDelegator* delegator;
    XML_Parser parser;
};

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** atts) {
    ParseState* st = static_cast<ParseState*>(user);
    // An element without attributes reaches the delegator with a null list, not an empty one, so
    // delegators must check before walking it.
    if (st->delegator) st->delegator->startElement(st->owner, name, (atts && atts[0]) ? atts : nullptr);
}

void XMLCALL onEnd(void* user, const XML_Char* name) {
    ParseState* st = static_cast<ParseState*>(user);
    if (st->delegator) st->delegator->endElement(st->owner, name);
}

// The text is not null-terminated, and expat may deliver one run of text in several calls, so
// delegators have to append.
void XMLCALL onText(void* user, const XML_Char* s, int len) {
    ParseState* st = static_cast<ParseState*>(user);
    if (st->delegator && len > 0) st->delegator->textHandler(st->owner, s, len);
}

// A reference to an external entity: nothing is fetched, the reference is skipped.
int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    // A nonzero result lets the parse go on; zero would end it with an error.
    return XML_STATUS_OK;  // skip it, load nothing
}

}  // namespace

CCSAXParser::CCSAXParser() {}

CCSAXParser::~CCSAXParser() {}

bool CCSAXParser::init(const char* encoding) {
    static const char* known[] = {"UTF-8", "UTF-16", "ISO-8859-1", "US-ASCII"};
    if (!encoding) encoding = "UTF-8";
    for (const char* k : known) {
        if (strcasecmp(k, encoding) == 0) {
            // Stores the spelling from the table, so "utf-8" becomes "UTF-8". An unknown name
            // leaves m_encoding as it was.
            snprintf(m_encoding, sizeof m_encoding, "%s", k);
            return true;
        }
    }
    CCLog("CCSAXParser: unsupported encoding %s", encoding);
    return false;
}

void CCSAXParser::abort(const char* reason) {
    if (!m_current) return;
    // Only the first abort of a parse is logged; later calls keep quiet.
    if (!m_aborted) CCLog("CCSAXParser: %s: %s", m_name ? m_name : "buffer", reason ? reason : "parse stopped");
    m_aborted = true;
    // XML_FALSE makes the stop final, not resumable, so the XML_Parse call in progress returns an
    // error and the loop in parseData() ends.
    XML_StopParser(static_cast<XML_Parser>(m_current), XML_FALSE);
}

bool CCSAXParser::parse(const char* fullPath) {
    std::string data;
    if (!fullPath || !CCFileUtils::readFile(fullPath, &data)) {
        CCLog("CCSAXParser: cannot read %s", fullPath ? fullPath : "(null)");
        return false;
    }
    return parseData(data.data(), data.size(), fullPath);
}

bool CCSAXParser::parseData(const char* data, unsigned long size, const char* name) {
    if (!name) name = "buffer";
    if (m_current) {
        CCLog("CCSAXParser: %s: parser already busy", name);
        return false;
    }
    XML_Parser p = XML_ParserCreate(m_encoding);
    if (!p) {
        CCLog("CCSAXParser: %s: out of memory", name);
        return false;
    }
    ParseState st{this, m_delegator, p};
    XML_SetUserData(p, &st);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetCharacterDataHandler(p, onText);
    // No external DTD or parameter entities; external general entities are skipped.
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(p, onExternalEntity);
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4)
    // Entity expansion: refuse documents that grow more than 10x once past 64 KiB of output.
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, 10.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p, 64 * 1024);
#endif
    m_current = p;
    m_name = name;
    m_aborted = false;
    bool ok = true;
    if (size == 0) {
        CCLog("CCSAXParser: %s: empty document", name);
        ok = false;
    } else {
        // Feed in slices so sizes beyond int stay correct.
        const unsigned long slice = 1 << 20;
        unsigned long done = 0;
        while (ok && done < size) {
            unsigned long n = size - done < slice ? size - done : slice;
            // The last slice tells expat that the document is complete, so a truncated one is
            // reported as an error. With 2,500,000 bytes the slices are 1048576, 1048576 and
            // 402848, and just the third is marked last.
            bool last = done + n == size;
            if (XML_Parse(p, data + done, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
                ok = false;
            }
            done += n;
        }
        // An abort has already logged its own reason, so it is not reported again as malformed
        // XML.
        if (!ok && !m_aborted) {
            CCLog("CCSAXParser: %s: malformed XML at line %lu: %s", name,
                  static_cast<unsigned long>(XML_GetCurrentLineNumber(p)), XML_ErrorString(XML_GetErrorCode(p)));
        }
    }
    if (m_aborted) ok = false;
    m_current = nullptr;
    m_name = nullptr;
    XML_ParserFree(p);
    return ok;
}

}  // namespace cocos2d
