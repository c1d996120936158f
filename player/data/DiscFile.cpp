/*
 * Makes the parts that per-disc files share: the root name, the root element with its warning
 * comment, and the declared document saved through SaveXmlFile.
 */
#include "data/DiscFile.h"

std::string DiscRootName(const std::string &discKey)
{
    std::string name = discKey;
    for (char &c : name) {
        // Bytes of 0x80 and above fall in none of these ranges: "AB-12 é" gives "AB_12___", since
        // é is two UTF-8 bytes.
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
            c = '_';
    }
    return name;
}

TiXmlElement DiscFileRoot(const std::string &rootName)
{
    TiXmlElement root(rootName);
    root.InsertEndChild(TiXmlComment(" Never edit this file!! "));
    return root;
}

bool SaveDiscFile(const TiXmlElement &root, const std::string &path)
{
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
    document.InsertEndChild(root);
    return SaveXmlFile(document, path);
}
