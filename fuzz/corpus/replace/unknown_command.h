/* Opens two conditions in differing letter case and closes neither. */
$IF:binary$
$if:TRUE$
x
