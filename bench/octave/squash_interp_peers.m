% squash_interp against Octave's builtin tanh, end to end, on 10^7 elements.
args = argv ();
if (numel (args) >= 1), addpath (args{1}); end
n = 1e7;
x = linspace (-12, 12, n)';
runs = 7;
t_mod = inf; t_tanh = inf; t_new = inf;
for r = 1:runs
  tic; y = squash_interp (x); t_mod = min (t_mod, toc); clear y;
  tic; y = tanh (x); t_tanh = min (t_tanh, toc); clear y;
  tic; y = x + 0; t_new = min (t_new, toc); clear y;
end
printf ("squash_interp in Octave, %d elements (best of %d)\n", n, runs);
printf ("  squash_interp(x)            %8.2f ms\n", 1e3 * t_mod);
printf ("  builtin tanh(x)             %8.2f ms   squash_interp is %4.2fx faster (goal >= 1.5)\n", ...
        1e3 * t_tanh, t_tanh / t_mod);
printf ("  x + 0 (a fresh result)      %8.2f ms   the cost of creating a result this size\n", ...
        1e3 * t_new);
