% nanomex: compiled numerical kernels for MATLAB and GNU Octave
% Version 0.1.0
%
% The toolbox's functions by family, and its topic pages: help nanomex
