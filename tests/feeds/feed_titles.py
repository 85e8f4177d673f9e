"""Prints, as JSON, the feed's name and the item titles another feed reader
finds in each feed file named on the command line."""
import json
import sys

import feedparser

result = {}
for path in sys.argv[1:]:
    parsed = feedparser.parse(path)
    result[path] = {
        "feed": parsed.feed.get("title", ""),
        "titles": [entry.get("title", "") for entry in parsed.entries],
    }
json.dump(result, sys.stdout, ensure_ascii=False)
