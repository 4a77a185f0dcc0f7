% squash_interp against Octave's builtin tanh, end to end (both create their
% result), on 10^7 elements evenly spaced in [-12, 12]; run by
% bench/squash_interp.m through bench_children.
1;
addpath (fileparts (mfilename ("fullpath")));
S = bench_session ();
n = 1e7;
x = linspace (-12, 12, n)';
runs = 7;
if (strcmp (S.mode, "time"))
  printf ("squash_interp in Octave, %d elements evenly spaced in [-12, 12]\n", n);
end
S = bench_compare (S, "squash", "squash_interp(x) vs builtin tanh(x)", ...
                   @() squash_interp (x), @() tanh (x), 1, runs, 1.5);
if (strcmp (S.mode, "time"))
  printf ("  %-42s %9.2f ms  (the cost of creating a result this size)\n", "x + 0", ...
          1e3 * bench_time (@() x + 0, 1, runs));
end
bench_finish (S);
