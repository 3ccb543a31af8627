/* Reads an installed LV2 plug-in with lilv, as hosts do, and checks the scale points of its parameters
 * (lv2:Parameter with lv2:scalePoint) against a table on standard input, one line per expected point:
 *     ID <tab> VALUE <tab> LABEL
 * Every listed parameter must have exactly the listed points: each value once, with its label.
 * Prints every parameter's points, then "N passed, M failed" over the parameters.
 * Usage: lv2_scale_points PLUGIN_URI < table          (LV2_PATH says where to look)
 */
#include <lilv/lilv.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Also sizes the match counters in checkParameter(), so a table index is valid there too. */
#define MAX_POINTS 64

/* One parameter's rows of the table. The first count entries of values and labels belong together
   by index; the array comes from calloc, so count starts at 0. */
typedef struct
{
    char id[128];
    int count;
    float values[MAX_POINTS];
    char labels[MAX_POINTS][128];
} Expected;

/* Compares in both directions: each point of the plug-in is looked up in the table, then each
   table entry must have been met exactly once. Returns 1 if nothing differed and 0 otherwise, so
   main() can add up the results. */
static int checkParameter(LilvWorld* world, const char* pluginUri, const Expected* want)
{
    char uri[512];
    /* The parameter's URI is the plug-in's, a colon and the id: urn:x with id gain gives
       urn:x:gain. */
    snprintf(uri, sizeof uri, "%s:%s", pluginUri, want->id);
    LilvNode* parameter = lilv_new_uri(world, uri);
    LilvNode* scalePoint = lilv_new_uri(world, LILV_NS_LV2 "scalePoint");
    LilvNode* value = lilv_new_uri(world, LILV_NS_RDF "value");
    LilvNode* label = lilv_new_uri(world, LILV_NS_RDFS "label");

    LilvNode* name = lilv_world_get(world, parameter, label, NULL);
    printf("%s (%s):", name != NULL ? lilv_node_as_string(name) : "?", want->id);
    lilv_node_free(name);

    int failures = 0;
    int found = 0;
    int matched[MAX_POINTS] = {0};
    LilvNodes* points = lilv_world_find_nodes(world, parameter, scalePoint, NULL);
    LILV_FOREACH (nodes, i, points)
    {
        const LilvNode* point = lilv_nodes_get(points, i);
        LilvNode* v = lilv_world_get(world, point, value, NULL);
        LilvNode* l = lilv_world_get(world, point, label, NULL);
        /* A point without a value becomes NAN, which compares false with every table entry and is
           therefore reported as unexpected. */
        const float number = v != NULL ? lilv_node_as_float(v) : NAN;
        const char* text = l != NULL ? lilv_node_as_string(l) : "";
        printf(" %g = \"%s\";", number, text);
        ++found;

        int known = 0;
        /* The scan goes on after a hit, and a value counts as equal within an absolute 1e-6. A
           second point with the same value raises the same counter to 2, which the check after the
           loop rejects. */
        for (int k = 0; k < want->count; ++k)
            if (fabsf(want->values[k] - number) < 1e-6f)
            {
                known = 1;
                ++matched[k];
                if (strcmp(want->labels[k], text) != 0)
                {
                    fprintf(stderr, "\n  %s: value %g is labelled \"%s\", expected \"%s\"", want->id, number,
                            text, want->labels[k]);
                    ++failures;
                }
            }
        if (!known)
        {
            fprintf(stderr, "\n  %s: unexpected scale point value %g (\"%s\")", want->id, number, text);
            ++failures;
        }
        lilv_node_free(v);
        lilv_node_free(l);
    }
    printf("\n");
    /* A counter of 0 means the plug-in lacks the value, 2 or more that it lists the value
       repeatedly. */
    for (int k = 0; k < want->count; ++k)
        if (matched[k] != 1)
        {
            fprintf(stderr, "\n  %s: value %g appears %d times, expected once", want->id, want->values[k],
                    matched[k]);
            ++failures;
        }
    /* An entry is created together with its first row, so a parameter without points has already
       failed above; this message names the plain cause. */
    if (found == 0)
    {
        fprintf(stderr, "\n  %s: no scale points at all", want->id);
        ++failures;
    }
    if (failures != 0)
        fprintf(stderr, "\n");

    lilv_nodes_free(points);
    lilv_node_free(label);
    lilv_node_free(value);
    lilv_node_free(scalePoint);
    lilv_node_free(parameter);
    return failures == 0;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: %s PLUGIN_URI < table\n", argv[0]);
        return 2;
    }
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* pluginUri = lilv_new_uri(world, argv[1]);
    /* The plug-in belongs to the world and is not freed here, unlike the URI node. */
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), pluginUri);
    if (plugin == NULL)
    {
        fprintf(stderr, "no plug-in <%s> in LV2_PATH\n", argv[1]);
        return 1;
    }
    /* The parameters are described in the plug-in's data files; lilv loads those on first use. */
    LilvNode* name = lilv_plugin_get_name(plugin);
    /* The name is not used, but asking for it has to come before checkParameter() queries the
       world for the parameters. */
    lilv_node_free(name);

    Expected* table = calloc(128, sizeof(Expected));
    int parameters = 0;
    char line[512];
    while (fgets(line, sizeof line, stdin) != NULL)
    {
        /* Without this the line ending would become part of the last field and the label
           comparison would fail. */
        line[strcspn(line, "\r\n")] = '\0';
        char* id = strtok(line, "\t");
        char* number = strtok(NULL, "\t");
        /* Null when the line has no label. It is stored as an empty string, which matches a point
           without a label. */
        char* text = strtok(NULL, "\t");
        if (id == NULL || number == NULL)
            continue;
        /* Only the previous id is compared, so the rows of a parameter must stand together: A, A,
           B makes two entries, but A, B, A makes three. */
        if (parameters == 0 || strcmp(table[parameters - 1].id, id) != 0)
        {
            if (parameters == 128)
                break;
            snprintf(table[parameters].id, sizeof table[parameters].id, "%s", id);
            ++parameters;
        }
        Expected* e = &table[parameters - 1];
        if (e->count < MAX_POINTS)
        {
            e->values[e->count] = strtof(number, NULL);
            snprintf(e->labels[e->count], sizeof e->labels[e->count], "%s", text != NULL ? text : "");
            ++e->count;
        }
    }

    int passed = 0;
    for (int p = 0; p < parameters; ++p)
        passed += checkParameter(world, argv[1], &table[p]);
    printf("scale points: %d parameters right, %d wrong\n", passed, parameters - passed);

    free(table);
    lilv_node_free(pluginUri);
    lilv_world_free(world);
    /* An empty table is a failure too, so a run that checked nothing cannot pass. */
    return parameters > 0 && passed == parameters ? 0 : 1;
}
