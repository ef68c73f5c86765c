/*
 * Answers membership questions about fixed lists of names: session settings, storage engines,
 * column type words, and the function names that sort a call into `CallReach::Inside`, `Outside`
 * or `Stored`. Two lookup styles are used. The short lists are scanned one by one through
 * `EqualsNoCaseNarrow`. The long lists are lower-case arrays, searched by binary search after the
 * name is lowered to ASCII. Each table is a function-local `static constexpr` array or an
 * initializer list, so nothing is shared between calls and no call order is needed.
 * `static_assert`s check at compile time that each searched array is sorted.
 */
#include "engine/script/ReachAllowlists.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>

#include "core/text/NoCase.h"

namespace tw {
namespace {

// Scans the list front to back and stops at the first entry that `EqualsNoCaseNarrow` matches. An
// empty list returns false. Entries keep the case they are written in, such as "MRG_MyISAM", so a
// match relies on that comparison and not on lowering.
bool Listed(std::string_view name, std::initializer_list<std::string_view> list) {
    // `std::any_of` takes the lambda by value, and the lambda copies only the view `name`, not the
    // text it points to.
    return std::any_of(list.begin(), list.end(),
                       [name](std::string_view listed) { return EqualsNoCaseNarrow(name, listed); });
}

// Lowers only the bytes 'A' to 'Z'. Every other byte, including each byte of a multi-byte UTF-8
// character, is kept as it is. Such names can therefore never match the all-ASCII tables below.
// For example, "VarChar2" becomes "varchar2".
std::string LowerAscii(std::string_view name) {
    // The copy is needed because the input is a read-only view, while the lowered text must be
    // owned and changed in place.
    std::string lower(name);
    // Adding the offset 'a' - 'A' relies on the letters being contiguous in ASCII. Digits and '_'
    // fall outside the range and stay as they are, so "INT8" gives "int8".
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Returned by value: callers take a `string_view` of it, which is valid only as long as this
    // string lives.
    return lower;
}

}  // namespace

// Lowers `name` and binary-searches `kTypes`. The search needs the array in the order of
// `std::string_view`'s `operator<`, a byte-by-byte comparison. Under that order a prefix sorts
// before its extensions: "float" comes before "float4", and "int" before "int1". An empty name
// matches no entry and gives false.
bool IsTypeWord(std::string_view name) {
    // Sorted, for the search below; lower case.
    // clang-format off
    static constexpr std::string_view kTypes[] = {
        "bigint", "binary", "bit", "blob", "bool", "boolean", "char", "character", "clob", "date", "datetime", "dec",
        "decimal", "double", "enum", "fixed", "float", "float4", "float8", "geometry", "geometrycollection", "inet4",
        "inet6", "int", "int1", "int2", "int3", "int4", "int8", "integer", "json", "linestring", "long", "longblob",
        "longtext", "mediumblob", "mediumint", "mediumtext", "middleint", "multilinestring", "multipoint",
        "multipolygon", "national", "nchar", "number", "numeric", "nvarchar", "point", "polygon", "raw", "real",
        "serial", "signed", "smallint", "text", "time", "timestamp", "tinyblob", "tinyint", "tinytext", "unsigned",
        "uuid", "varbinary", "varchar", "varchar2", "varcharacter", "vector", "year"};
    // clang-format on
    static_assert(std::is_sorted(std::begin(kTypes), std::end(kTypes)));
    // The view wraps the temporary returned by `LowerAscii`. That temporary lives until the end of
    // the full expression, which covers the whole `binary_search` call. For example, "BigInt"
    // becomes "bigint", which is found, so the result is true.
    return std::binary_search(std::begin(kTypes), std::end(kTypes), std::string_view(LowerAscii(name)));
}

// A name outside the list is treated as not restorable, so a new setting must be added here before
// it counts.
bool IsRestorableSessionSetting(std::string_view name) {
    // The list is scanned linearly and unsorted, so new entries may go anywhere, and their case
    // does not have to be lower. Older and newer spellings are both listed, such as "tx_isolation"
    // and "transaction_isolation", so either one passes.
    return Listed(name, {
                            // Character sets and collations of the session's text and new objects.
                            "character_set_client",
                            "character_set_connection",
                            "character_set_results",
                            "character_set_database",
                            "character_set_server",
                            "collation_connection",
                            "collation_database",
                            "collation_server",
                            "default_collation_for_utf8mb4",
                            // How statements are read and checked.
                            "sql_mode",
                            "sql_notes",
                            "note_verbosity",
                            "sql_quote_show_create",
                            "sql_auto_is_null",
                            "sql_if_exists",
                            "sql_require_primary_key",
                            "explicit_defaults_for_timestamp",
                            "unique_checks",
                            "foreign_key_checks",
                            "check_constraint_checks",
                            "default_table_encryption",
                            "system_versioning_insert_history",
                            // Time, and the values a replayed statement takes as its source had them.
                            "time_zone",
                            "timestamp",
                            "lc_time_names",
                            "pseudo_thread_id",
                            "pseudo_slave_mode",
                            "auto_increment_increment",
                            "auto_increment_offset",
                            "insert_id",
                            "last_insert_id",
                            "identity",
                            "rand_seed1",
                            "rand_seed2",
                            "max_insert_delayed_threads",
                            "max_delayed_threads",
                            // Transactions of the session.
                            "autocommit",
                            "completion_type",
                            "transaction_isolation",
                            "tx_isolation",
                            "transaction_read_only",
                            "tx_read_only",
                        });
}

// Only engine names written exactly as one of these entries, up to what `EqualsNoCaseNarrow`
// treats as equal, give true. Any other name, the empty one included, gives false.
bool IsSelfContainedEngine(std::string_view name) {
    // Alternative names of one engine appear as separate entries, such as "MEMORY" and "HEAP",
    // because no alias mapping is done.
    return Listed(name, {"InnoDB", "XtraDB", "MyISAM", "Aria", "Maria", "MEMORY", "HEAP", "CSV", "ARCHIVE", "BLACKHOLE",
                         "MRG_MyISAM", "MERGE", "RocksDB", "TokuDB"});
}

// Sorts a called name into three outcomes. Type words and names in `kInside` give Inside.
// Otherwise, names in `kOutside` give Outside. Every remaining name gives Stored. Both arrays must
// stay lower case and sorted for the binary searches to find their entries.
CallReach ReachOfCall(std::string_view name) {
    // Sorted, for the search below; lower case.
    // clang-format off
    static constexpr std::string_view kInside[] = {
        "abs", "acos", "add_months", "adddate", "addtime", "aes_decrypt", "aes_encrypt", "against", "all", "analyse",
        "and", "any", "any_value", "area", "as", "asbinary", "ascii", "asin", "astext", "aswkb", "aswkt", "atan",
        "atan2", "avg", "benchmark", "between", "bin", "bin_to_uuid", "bit_and", "bit_count", "bit_length", "bit_or",
        "bit_xor", "boundary", "buffer", "by", "case", "cast", "ceil", "ceiling", "centroid", "char_length",
        "character_length", "charset", "chr", "coalesce", "coercibility", "collate", "collation", "column_add",
        "column_check", "column_create", "column_delete", "column_exists", "column_get", "column_json",
        "column_list", "columns", "compress", "concat", "concat_ws", "connection_id", "contains", "conv", "convert",
        "convert_tz", "convexhull", "cos", "cot", "count", "crc32", "crc32c", "crosses", "cume_dist", "curdate",
        "current_date", "current_role", "current_time", "current_timestamp", "current_user", "curtime", "database",
        "date_add", "date_format", "date_sub", "datediff", "day", "dayname", "dayofmonth", "dayofweek", "dayofyear",
        "decode", "decode_histogram", "default", "degrees", "delayed", "dense_rank", "dimension", "disjoint",
        "distance", "distinct", "distinctrow", "div", "else", "elt", "encode", "encrypt", "endpoint", "envelope",
        "equals", "escape", "except", "exists", "exp", "export_set", "exteriorring", "extract", "extractvalue",
        "field", "find_in_set", "first_value", "floor", "for", "force", "format", "format_bytes", "format_pico_time",
        "found_rows", "from", "from_base64", "from_days", "from_unixtime", "geomcollfromtext", "geomcollfromwkb",
        "geometrycollectionfromtext", "geometrycollectionfromwkb", "geometryfromtext", "geometryfromwkb",
        "geometryn", "geometrytype", "geomfromtext", "geomfromwkb", "get_format", "glength", "greatest",
        "group_concat", "grouping", "gtid_subset", "gtid_subtract", "having", "hex", "high_priority", "hour", "if",
        "ifnull", "ignore", "in", "index", "inet6_aton", "inet6_ntoa", "inet_aton", "inet_ntoa", "insert", "instr",
        "interiorringn", "intersect", "intersects", "interval", "into", "is", "is_ipv4", "is_ipv4_compat",
        "is_ipv4_mapped", "is_ipv6", "is_uuid", "isclosed", "isempty", "isnull", "isring", "issimple", "join",
        "json_array", "json_array_append", "json_array_insert", "json_array_intersect", "json_arrayagg",
        "json_compact", "json_contains", "json_contains_path", "json_depth", "json_detailed", "json_equals",
        "json_exists", "json_extract", "json_insert", "json_key_value", "json_keys", "json_length", "json_loose",
        "json_merge", "json_merge_patch", "json_merge_preserve", "json_normalize", "json_object",
        "json_object_filter_keys", "json_object_to_array", "json_objectagg", "json_overlaps", "json_pretty",
        "json_query", "json_quote", "json_remove", "json_replace", "json_schema_valid", "json_search", "json_set",
        "json_storage_free", "json_storage_size", "json_table", "json_type", "json_unquote", "json_valid",
        "json_value", "kdf", "key", "lag", "last_day", "last_insert_id", "last_value", "lastval", "lateral", "lcase",
        "lead", "least", "left", "length", "lengthb", "like", "limit", "linefromtext", "linefromwkb",
        "linestringfromtext", "linestringfromwkb", "ln", "localtime", "localtimestamp", "locate", "log", "log10",
        "log2", "low_priority", "lower", "lpad", "ltrim", "make_set", "makedate", "maketime", "match", "max",
        "mbrcontains", "mbrcoveredby", "mbrdisjoint", "mbrequal", "mbrequals", "mbrintersects", "mbroverlaps",
        "mbrtouches", "mbrwithin", "md5", "median", "microsecond", "mid", "min", "minute", "mlinefromtext",
        "mlinefromwkb", "mod", "month", "monthname", "months_between", "mpointfromtext", "mpointfromwkb",
        "mpolyfromtext", "mpolyfromwkb", "multilinestringfromtext", "multilinestringfromwkb", "multipointfromtext",
        "multipointfromwkb", "multipolygonfromtext", "multipolygonfromwkb", "name_const", "natural_sort_key",
        "nested", "not", "now", "nth_value", "ntile", "nullif", "numgeometries", "numinteriorrings", "numpoints",
        "nvl", "nvl2", "oct", "octet_length", "of", "offset", "old_password", "on", "or", "ord", "over", "overlaps",
        "partition", "password", "path", "percent_rank", "percentile_cont", "percentile_disc", "period_add",
        "period_diff", "pi", "pointfromtext", "pointfromwkb", "pointn", "pointonsurface", "polyfromtext",
        "polyfromwkb", "polygonfromtext", "polygonfromwkb", "position", "pow", "power", "quarter", "quick", "quote",
        "radians", "rand", "random_bytes", "rank", "recursive", "regexp", "regexp_instr", "regexp_like",
        "regexp_replace", "regexp_substr", "repeat", "replace", "returning", "reverse", "right", "rlike", "round",
        "row", "row_count", "row_number", "rpad", "rtrim", "schema", "sec_to_time", "second", "select",
        "session_user", "set", "sformat", "sha", "sha1", "sha2", "sign", "sin", "sleep", "some", "soundex", "sounds",
        "space", "sql_big_result", "sql_buffer_result", "sql_cache", "sql_calc_found_rows", "sql_no_cache",
        "sql_small_result", "sqrt", "srid", "st_area", "st_asbinary", "st_asgeojson", "st_astext", "st_aswkb",
        "st_aswkt", "st_boundary", "st_buffer", "st_centroid", "st_collect", "st_contains", "st_convexhull",
        "st_crosses", "st_difference", "st_dimension", "st_disjoint", "st_distance", "st_distance_sphere",
        "st_endpoint", "st_envelope", "st_equals", "st_exteriorring", "st_geohash", "st_geomcollfromtext",
        "st_geomcollfromwkb", "st_geometrycollectionfromtext", "st_geometrycollectionfromwkb", "st_geometryfromtext",
        "st_geometryfromwkb", "st_geometryn", "st_geometrytype", "st_geomfromgeojson", "st_geomfromtext",
        "st_geomfromwkb", "st_interiorringn", "st_intersection", "st_intersects", "st_isclosed", "st_isempty",
        "st_isring", "st_issimple", "st_isvalid", "st_latfromgeohash", "st_length", "st_linefromtext",
        "st_linefromwkb", "st_linestringfromtext", "st_linestringfromwkb", "st_longfromgeohash", "st_mlinefromtext",
        "st_mlinefromwkb", "st_mpointfromtext", "st_mpointfromwkb", "st_mpolyfromtext", "st_mpolyfromwkb",
        "st_multilinestringfromtext", "st_multilinestringfromwkb", "st_multipointfromtext", "st_multipointfromwkb",
        "st_multipolygonfromtext", "st_multipolygonfromwkb", "st_numgeometries", "st_numinteriorrings",
        "st_numpoints", "st_overlaps", "st_pointfromgeohash", "st_pointfromtext", "st_pointfromwkb", "st_pointn",
        "st_pointonsurface", "st_polyfromtext", "st_polyfromwkb", "st_polygonfromtext", "st_polygonfromwkb",
        "st_relate", "st_simplify", "st_srid", "st_startpoint", "st_symdifference", "st_touches", "st_union",
        "st_validate", "st_within", "st_x", "st_y", "startpoint", "statement_digest", "statement_digest_text", "std",
        "stddev", "stddev_pop", "stddev_samp", "str_to_date", "straight_join", "strcmp", "subdate", "substr",
        "substring", "substring_index", "subtime", "sum", "sys_guid", "sysdate", "system_user", "tan", "then",
        "time_format", "time_to_sec", "timediff", "timestampadd", "timestampdiff", "to_base64", "to_char", "to_days",
        "to_seconds", "touches", "trim", "trunc", "truncate", "ucase", "uncompress", "uncompressed_length", "unhex",
        "union", "unix_timestamp", "updatexml", "upper", "use", "user", "using", "utc_date", "utc_time",
        "utc_timestamp", "uuid_short", "uuid_to_bin", "uuid_v4", "uuid_v7", "value", "values", "var_pop", "var_samp",
        "variance", "vec_distance", "vec_distance_cosine", "vec_distance_euclidean", "vec_fromtext", "vec_totext",
        "version", "week", "weekday", "weekofyear", "weight_string", "when", "where", "window", "with", "within",
        "x", "xor", "y", "yearweek"};
    // clang-format on
    // clang-format off
    static constexpr std::string_view kOutside[] = {
        "binlog_gtid_pos", "des_decrypt", "des_encrypt", "get_lock", "is_free_lock", "is_used_lock", "load_file",
        "master_gtid_wait", "master_pos_wait", "release_all_locks", "release_lock", "source_pos_wait", "sys_eval",
        "sys_exec", "wsrep_last_seen_gtid", "wsrep_last_written_gtid", "wsrep_sync_wait_upto_gtid"};
    // clang-format on
    static_assert(std::is_sorted(std::begin(kInside), std::end(kInside)));
    // A name inserted out of order into either array fails the build here. It cannot silently
    // become unfindable and so fall through to Stored.
    static_assert(std::is_sorted(std::begin(kOutside), std::end(kOutside)));
    // Lowered once and reused by all three lookups, so "GET_LOCK" and "get_lock" get the same
    // answer. `IsTypeWord` lowers it again, which changes nothing on text that is already lower
    // case.
    const std::string lower = LowerAscii(name);
    // Type words are tested first, so a type's length or cast such as "CHAR(10)" counts as Inside
    // even though "char" is not in `kInside`. A name placed in both `kInside` and `kOutside` would
    // get Inside, because `kInside` is checked first.
    if (IsTypeWord(lower) || std::binary_search(std::begin(kInside), std::end(kInside), std::string_view(lower)))
        return CallReach::Inside;
    // Reached only after the Inside tests fail. For example, "get_lock" is neither a type word nor
    // in `kInside`, but it is found in `kOutside`, so the result is Outside.
    if (std::binary_search(std::begin(kOutside), std::end(kOutside), std::string_view(lower)))
        return CallReach::Outside;
    // Every name in no table, the empty name included, is taken as a stored function of the
    // current database. A built-in that is missing from both arrays therefore lands here as
    // Stored, not as Inside or Outside.
    return CallReach::Stored;
}

}  // namespace tw
