% nanomex demo: the table tanh next to Octave's tanh, and the matrix probe.
%
% Run with `make demo`, or by hand from Octave:
%   addpath build/octave toolbox; nanomex_demo
1;

args = argv ();
if (numel (args) >= 1 && exist (args{1}, "dir"))
  addpath (args{1});
elseif (exist ("squash_interp") != 3)
  here = fileparts (mfilename ("fullpath"));
  addpath (fullfile (here, "..", "build", "octave"));
end

printf ("nanomex demo\n\n");

printf ("1. squash_interp against tanh on 10^6 points in [-12, 12]\n");
x = linspace (-12, 12, 1e6);
tic; y = squash_interp (x); t_lookup = toc;
tic; z = tanh (x); t_tanh = toc;
[err, at] = max (abs (y - z));
printf ("   largest difference %.3g at x = %.4f\n", err, x(at));
printf ("   exact at multiples of 0.1: %s\n", mat2str (isequal (squash_interp ((-100:100) / 10), ...
        tanh ((0:200) * 0.1 - 10))));
printf ("   time: squash_interp %.1f ms, tanh %.1f ms\n\n", 1e3 * t_lookup, 1e3 * t_tanh);

printf ("2. matmul_probe ([1 2; 3 4], [5; 6])\n");
matmul_probe ([1 2; 3 4], [5; 6]);
